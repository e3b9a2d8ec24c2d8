# Run by cpack on the staged tree before the Debian package is made: manual
# pages and the changelog are compressed as Debian ships them (gzip -9n: no
# name or time stamp inside, so the package is reproducible).
file(GLOB_RECURSE m2d_staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(f IN LISTS m2d_staged)
  if(f MATCHES "/share/man/man[1-9]/[^/]+\\.[1-9]$" OR f MATCHES "/share/doc/vantrel/changelog$")
    execute_process(COMMAND gzip -9nf "${f}" RESULT_VARIABLE m2d_rc)
    if(NOT m2d_rc EQUAL 0)
      message(FATAL_ERROR "gzip failed on ${f}")
    endif()
  endif()
endforeach()
