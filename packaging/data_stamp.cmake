# Run by the install (install(CODE) in this folder's CMakeLists.txt), after
# the game's data is in place: writes DATA.stamp beside the installed DATA.
# The stamp is the version and a SHA-256 over every data file's relative path
# and content, so any change of the installed data, with or without a new
# version, changes it; the launcher then refreshes each player's copy.
#   M2D_STAMP_DIR      the installed share/vantrel folder (DESTDIR included)
#   M2D_STAMP_VERSION  the project's version
file(GLOB_RECURSE m2d_files LIST_DIRECTORIES false RELATIVE "${M2D_STAMP_DIR}/DATA"
     "${M2D_STAMP_DIR}/DATA/*")
if(NOT m2d_files)
  message(FATAL_ERROR "No game data installed in ${M2D_STAMP_DIR}/DATA")
endif()
list(SORT m2d_files)
set(m2d_sums "")
foreach(f IN LISTS m2d_files)
  file(SHA256 "${M2D_STAMP_DIR}/DATA/${f}" m2d_sum)
  string(APPEND m2d_sums "${m2d_sum}  ${f}\n")
endforeach()
string(SHA256 m2d_digest "${m2d_sums}")
message(STATUS "Installing: ${M2D_STAMP_DIR}/DATA.stamp")
file(WRITE "${M2D_STAMP_DIR}/DATA.stamp" "vantrel ${M2D_STAMP_VERSION} ${m2d_digest}\n")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${M2D_STAMP_DIR}/DATA.stamp")
