# The web build: the game compiled with Emscripten into a page (scripts/web.sh drives it).
# build-web/site/ is what a server serves: the page, the script and wasm, the assets package,
# the manifest, icons and the service worker that keeps them for offline play.
target_sources(thistledown_app PRIVATE app/WebMain.cpp)

set(TD_WEB_SITE ${CMAKE_BINARY_DIR}/site)
set(TD_WEB_ASSETS ${CMAKE_BINARY_DIR}/web-assets)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# The assets as the page loads them (music as Ogg Vorbis where an encoder is there).
file(GLOB_RECURSE TD_ASSET_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
set(TD_WEB_ASSETS_STAMP ${CMAKE_BINARY_DIR}/web-assets.stamp)
add_custom_command(OUTPUT ${TD_WEB_ASSETS_STAMP}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/web/package.py assets ${CMAKE_SOURCE_DIR}/assets ${TD_WEB_ASSETS}
  COMMAND ${CMAKE_COMMAND} -E touch ${TD_WEB_ASSETS_STAMP}
  DEPENDS ${TD_ASSET_FILES} ${CMAKE_SOURCE_DIR}/web/package.py
  COMMENT "Preparing the assets for the page")
add_custom_target(thistledown_web_assets DEPENDS ${TD_WEB_ASSETS_STAMP})
add_dependencies(thistledown thistledown_web_assets)

set_target_properties(thistledown PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${TD_WEB_SITE}
  SUFFIX ".js"
  LINK_DEPENDS ${TD_WEB_ASSETS_STAMP})
target_link_options(thistledown PRIVATE
  "SHELL:--preload-file ${TD_WEB_ASSETS}@/assets"
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -sENVIRONMENT=web
  -lidbfs.js
  "SHELL:-sEXPORTED_RUNTIME_METHODS=FS,UTF8ToString,addRunDependency,removeRunDependency"
  "SHELL:-sEXPORTED_FUNCTIONS=_main,_thistledown_report,_thistledown_background,_thistledown_allow_sound")

# The rest of the site, once the script and wasm are linked, and again whenever a page file changes.
file(GLOB TD_WEB_PAGE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*.html ${CMAKE_SOURCE_DIR}/web/*.js
     ${CMAKE_SOURCE_DIR}/web/*.py ${CMAKE_SOURCE_DIR}/assets/icons/*.png)
set(TD_WEB_SITE_STAMP ${CMAKE_BINARY_DIR}/site.stamp)
add_custom_command(OUTPUT ${TD_WEB_SITE_STAMP}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/web/package.py site ${CMAKE_SOURCE_DIR}/web
          ${CMAKE_SOURCE_DIR}/assets/icons ${TD_WEB_SITE}
  COMMAND ${CMAKE_COMMAND} -E touch ${TD_WEB_SITE_STAMP}
  DEPENDS thistledown ${TD_WEB_PAGE_FILES}
  COMMENT "Writing the page, manifest and service worker")
add_custom_target(thistledown_site ALL DEPENDS ${TD_WEB_SITE_STAMP})
