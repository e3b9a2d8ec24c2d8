// The best result: the fastest time and the name typed for it, kept in
// ".\data\vths.dat" (the name's bytes, a zero byte, the time as a
// little-endian 32-bit float) and shown on the main screen.
#pragma once

#include <string>

extern std::string bestName;
extern float bestTime;

// Reads the file into bestName and bestTime; false (and "Unknown", 100000 s)
// when there is no file. Throws (type Game) for a file that cannot be read,
// an empty or unterminated name, or a time that is missing or not above 0.
bool LoadFile();
// Writes bestName and bestTime; throws (type Game) when that fails.
void SaveFile();
// Loads the file and shows the best result on the main screen, or hides its
// frame when there is none.
void UpdateBestResultDisplay();
