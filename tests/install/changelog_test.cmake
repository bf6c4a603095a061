# cmake -DSOURCE_DIR=... -DWORK_DIR=... -P changelog_test.cmake
# The changelog reader on small changelogs: what reaches the metainfo and the Debian changelog,
# and the changelogs it refuses (the build then stops with the message checked here).
include(${SOURCE_DIR}/dist/Changelog.cmake)
file(MAKE_DIRECTORY ${WORK_DIR})
set(failures 0)
function(expect what haystack needle)
  string(FIND "${haystack}" "${needle}" at)
  if(at EQUAL -1)
    message(SEND_ERROR "changelog test: ${what}: no \"${needle}\" in:\n${haystack}")
  endif()
endfunction()

# Items keep their ";" and "&", lose their backticks, and take their indented lines along; the
# Debian changelog wraps at 79 columns and dates each release.
file(WRITE ${WORK_DIR}/good.md "# Changelog

## [2.1.0] - 2027-02-28

- Faster; quieter & `safer` <now>.
- A long item that goes on over the next line of the file and so must be wrapped in the Debian
  changelog, which keeps its lines short.
### Fixed
- One more.

## [2.0.0] - 2026-12-31

- First.
")
thistledown_read_changelog(${WORK_DIR}/good.md 2.1.0 xml deb "Dev <dev@example.org>")
expect("metainfo" "${xml}" "<release version=\"2.1.0\" date=\"2027-02-28\">")
expect("metainfo" "${xml}" "<li>Faster; quieter &amp; safer &lt;now&gt;.</li>")
expect("metainfo" "${xml}" "<li>A long item that goes on over the next line of the file and so must be wrapped in the Debian changelog, which keeps its lines short.</li>")
expect("metainfo" "${xml}" "<li>One more.</li>")
expect("metainfo" "${xml}" "<release version=\"2.0.0\" date=\"2026-12-31\">")
expect("debian" "${deb}" "thistledown (2.1.0) unstable; urgency=medium\n\n  * Faster; quieter & safer <now>.\n")
expect("debian" "${deb}" " -- Dev <dev@example.org>  Sun, 28 Feb 2027 12:00:00 +0000\n")
expect("debian" "${deb}" " -- Dev <dev@example.org>  Thu, 31 Dec 2026 12:00:00 +0000\n")
string(REPLACE "\n" ";" deb_lines "${deb}")
foreach(line IN LISTS deb_lines)
  string(LENGTH "${line}" len)
  if(len GREATER 79)
    message(SEND_ERROR "changelog test: a Debian changelog line of ${len} columns: ${line}")
  endif()
endforeach()

# Refused: a newest release that is not the project's version, a heading of another form, none.
set(bad_version "## [1.0.0] - 2027-01-03\n\n- x\n")
set(bad_heading "## 1.0.0 (2027-01-03)\n\n- x\n")
set(no_release "# Changelog\n\nNothing yet.\n")
foreach(case bad_version bad_heading no_release)
  file(WRITE ${WORK_DIR}/${case}.md "${${case}}")
  file(WRITE ${WORK_DIR}/${case}.cmake "include(${SOURCE_DIR}/dist/Changelog.cmake)
thistledown_read_changelog(${WORK_DIR}/${case}.md 1.1.0 x d \"Dev <dev@example.org>\")\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -P ${WORK_DIR}/${case}.cmake RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(rc EQUAL 0)
    message(SEND_ERROR "changelog test: ${case} was taken")
  endif()
  set(says_bad_version "the newest release is 1.0.0 but the project version is 1.1.0")
  set(says_bad_heading "a release heading must read")
  set(says_no_release "no release headings")
  string(REPLACE "\n" " " err "${err}")
  string(REGEX REPLACE " +" " " err "${err}")
  expect(${case} "${err}" "${says_${case}}")
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
