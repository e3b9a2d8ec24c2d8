// What the script subsystem's part of CMorvane needs to be declared: the Lua
// state's type (Lua's own headers stay out of cmorvane.h), the type of a C
// function registered with Lua, and the script values.
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "cmorvane_scr_cluaval.h"

struct lua_State;

// A C function callable from Lua: the same shape as Lua's lua_CFunction.
using M2DScriptFunction = int (*)(lua_State* fp_pL);

// {==== Script API tables ====================================================
// One entry per Lua global that the engine or the GUI registers. The same
// entry is what the registration loop reads, what the glue function checks
// its arguments against (SCR_GlueCheckArgs) and what the API reference is
// printed from (m2dcheck --api), so the three cannot disagree.
struct M2DScriptAPIEntry {
  const char* name;            // the global's name in Lua
  M2DScriptFunction function;  // the glue function behind it
  // One letter per argument position, as SCR_GlueCheckArgs reads them: 'n'
  // number, 's' string, 'b' boolean, 'i' ID (string or number); upper case
  // for an optional argument, read only when it is the last one given.
  // nullptr when the glue function checks its arguments itself.
  const char* format;
  // The arguments' names, separated by ", ", one per letter of format; an
  // optional one is written "name=default". Free text when format is null.
  const char* arguments;
  const char* results;  // what it returns, "" for nothing
  const char* summary;  // what it does, one sentence
};

// The entry of the script function fp_Name in its table, found at compile
// time: a name that is not in the table, or whose entry has no format, does
// not compile.
template <std::size_t N>
consteval const M2DScriptAPIEntry& SCR_APIEntryOf(const M2DScriptAPIEntry (&fp_aTable)[N],
                                                  std::string_view fp_Name) {
  for (const M2DScriptAPIEntry& tmp_rEntry : fp_aTable) {
    if (std::string_view(tmp_rEntry.name) != fp_Name) continue;
    if (tmp_rEntry.format == nullptr) throw "the entry has no argument format";
    return tmp_rEntry;
  }
  throw "the script function is not in the table";
}
// }====
