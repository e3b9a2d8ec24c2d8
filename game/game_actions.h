// The game's screens seen from its code: the twelve native actions that the
// GUI data binds by name, and the reaction to a cleared board.
#pragma once

// Registers the actions with the GUI manager, before the GUI data that
// names them is loaded.
void RegisterGameActions();
// The board is cleared: round the time and open the completion or the
// best-time dialog over the disabled main window.
void OnPuzzleComplete();
