# Writes the Octave package archive: cmake -P make_package.cmake with
#   PROJECT_SOURCE_DIR  the repository        PACKAGE_DIR  octave/ in it
#   STAGE    a scratch folder (emptied)       ARCHIVE      the .tar.gz to write
#   VERSION, DATE       for DESCRIPTION       SOURCES      files for src/, by path
# Layout, as pkg install expects it:
#   kelifft/DESCRIPTION COPYING INDEX NEWS
#   kelifft/src/Makefile FILES and the sources under their folders (host/, ...)
file(REMOVE_RECURSE ${STAGE})
set(root ${STAGE}/kelifft)
file(MAKE_DIRECTORY ${root}/src)

configure_file(${PACKAGE_DIR}/package/DESCRIPTION.in ${root}/DESCRIPTION @ONLY)
file(COPY ${PACKAGE_DIR}/package/COPYING ${PACKAGE_DIR}/package/INDEX ${PACKAGE_DIR}/package/NEWS
     DESTINATION ${root})
file(COPY ${PACKAGE_DIR}/package/Makefile ${PACKAGE_DIR}/package/FILES DESTINATION ${root}/src)

foreach(source IN LISTS SOURCES)
  file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
  get_filename_component(folder ${relative} DIRECTORY)
  file(COPY ${source} DESTINATION ${root}/src/${folder})
endforeach()

file(REMOVE ${ARCHIVE})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E tar czf ${ARCHIVE} kelifft
  WORKING_DIRECTORY ${STAGE}
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not write ${ARCHIVE}")
endif()
