# The WebAssembly build's page: typea.wasm with its blocking imports made
# asynchronous by binaryen's Asyncify (wasi_snapshot_preview1.fd_read, the
# reads of standard input, and typea.wait_key, the key wait), and the page
# in ${CMAKE_BINARY_DIR}/web: index.html with style.css; typea.js, its
# scripts one after another with the module among them as a string of its
# bytes (page-script.mjs: the page opens from file:// too, where it could
# not fetch it; one script starts sooner than several); and what makes it
# an installable app that runs offline: manifest.webmanifest, its icons and
# the service worker sw.js.
find_program(TYPEA_WASM_OPT wasm-opt REQUIRED)
find_program(TYPEA_NODE node REQUIRED)
set(web ${CMAKE_BINARY_DIR}/web)
set(async_wasm ${CMAKE_BINARY_DIR}/typea-async.wasm)
add_custom_command(OUTPUT ${async_wasm}
    COMMAND ${TYPEA_WASM_OPT} $<TARGET_FILE:typea> --asyncify
        --pass-arg=asyncify-imports@wasi_snapshot_preview1.fd_read,typea.wait_key
        -O2 --strip-debug --strip-producers -o ${async_wasm}
    DEPENDS typea
    COMMENT "Asyncify: typea-async.wasm")
# The page's files, named here once; the service worker keeps them all, the
# package check looks for them all (page-files.txt, beside the page's
# folder). The scripts, in the order they run: the WASI layer, the key rule,
# the picture, the log, the line, the kept runs, the lab report's panel, the
# module, the page.
set(page_scripts wasi_run.js key_rule.js picture.js log.js line.js kept_runs.js lab_panel.js @module page.js)
set(script_paths)
foreach(name ${page_scripts})
    if(name STREQUAL "@module")
        list(APPEND script_paths @module)
    else()
        list(APPEND script_paths ${PROJECT_SOURCE_DIR}/web/${name})
    endif()
endforeach()
set(script_inputs ${script_paths})
list(REMOVE_ITEM script_inputs @module)
add_custom_command(OUTPUT ${web}/typea.js
    COMMAND ${CMAKE_COMMAND} -E make_directory ${web}
    COMMAND ${TYPEA_NODE} ${CMAKE_CURRENT_LIST_DIR}/page-script.mjs ${web}/typea.js ${async_wasm} ${script_paths}
    DEPENDS ${async_wasm} ${script_inputs} ${CMAKE_CURRENT_LIST_DIR}/page-script.mjs
    COMMENT "The page's script: typea.js"
    VERBATIM)
set(page_copies index.html style.css manifest.webmanifest icon.svg icon-192.png icon-512.png)
set(page_files ${web}/typea.js)
foreach(name ${page_copies})
    set(file ${PROJECT_SOURCE_DIR}/web/${name})
    add_custom_command(OUTPUT ${web}/${name}
        COMMAND ${CMAKE_COMMAND} -E copy ${file} ${web}/${name}
        DEPENDS ${file})
    list(APPEND page_files ${web}/${name})
endforeach()
# The service worker keeps the files under a name of this version's own.
set(kept_files ${page_copies} typea.js)
list(TRANSFORM kept_files PREPEND "\"")
list(TRANSFORM kept_files APPEND "\"")
string(JOIN ", " TYPEA_PAGE_FILES ${kept_files})
configure_file(${PROJECT_SOURCE_DIR}/web/sw.js.in ${web}/sw.js @ONLY)
string(REPLACE ";" "\n" page_list "${page_copies};typea.js;sw.js")
file(WRITE ${CMAKE_BINARY_DIR}/page-files.txt "${page_list}\n")
add_custom_target(typea_web ALL DEPENDS ${page_files})
