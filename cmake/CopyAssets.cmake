# Gives the program its own copy of the assets folder, so that nothing a run writes there can
# change the source tree. Replaces an older build's link to the source folder.
if(IS_SYMLINK "${DEST}")
  file(REMOVE "${DEST}")
else()
  file(REMOVE_RECURSE "${DEST}")
endif()
file(COPY "${SRC}/" DESTINATION "${DEST}")
file(TOUCH "${STAMP}")
