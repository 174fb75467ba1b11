# The WebAssembly build's page: the dialogue's module, typea.wasm, with its
# blocking imports made asynchronous by binaryen's Asyncify
# (wasi_snapshot_preview1.fd_read, the reads of standard input, and
# typea.wait_key, the key wait), and without the zeros of its static memory
# (the memory it imports is new, so zero-filled: half the module's bytes
# were zeros); the lab's module, typea-lab.wasm, and the
# page's module of its contract, contract.js (make-contract.mjs); and the
# page in ${CMAKE_BINARY_DIR}/web: index.html with style.css; typea.js, the
# page's ES modules (web/*.js) bundled by esbuild into one classic script
# with the dialogue's module in it in base64
# (bundle-page.mjs: the page opens from file:// too, where it could not
# fetch it; one script starts sooner than several); typea-lab.js, the lab's
# part of the page (web/lab/lab_page.js: the panels under the results, with the
# lab's module), which the page loads once the first prompt is drawn;
# beside the page's folder the bundler's metafiles, page-graph.json and
# lab-graph.json (the rooms and their imports); and what makes it an installable app that
# runs offline: manifest.webmanifest, its icons and the service worker
# sw.js.
find_program(TYPEA_WASM_OPT wasm-opt REQUIRED)
find_program(TYPEA_NODE node REQUIRED)
set(web ${CMAKE_BINARY_DIR}/web)
set(async_wasm ${CMAKE_BINARY_DIR}/typea-async.wasm)
add_custom_command(OUTPUT ${async_wasm}
    COMMAND ${TYPEA_WASM_OPT} $<TARGET_FILE:typea> --asyncify
        --pass-arg=asyncify-imports@wasi_snapshot_preview1.fd_read,typea.wait_key
        --zero-filled-memory -O2 --strip-debug --strip-producers -o ${async_wasm}
    DEPENDS typea
    COMMENT "Asyncify: typea-async.wasm")
set(lab_wasm ${CMAKE_BINARY_DIR}/typea-lab-small.wasm)
add_custom_command(OUTPUT ${lab_wasm}
    COMMAND ${TYPEA_WASM_OPT} $<TARGET_FILE:typea_lab_module> -Oz --strip-debug --strip-producers -o ${lab_wasm}
    DEPENDS typea_lab_module
    COMMENT "The lab's module: typea-lab-small.wasm")
set(contract ${CMAKE_BINARY_DIR}/contract.js)
add_custom_command(OUTPUT ${contract}
    COMMAND ${TYPEA_NODE} ${CMAKE_CURRENT_LIST_DIR}/make-contract.mjs ${lab_wasm} ${contract}
    DEPENDS ${lab_wasm} ${CMAKE_CURRENT_LIST_DIR}/make-contract.mjs ${PROJECT_SOURCE_DIR}/web/shared/record.js
        ${PROJECT_SOURCE_DIR}/web/lab/lab_module.js
    COMMENT "The lab's contract for the page: contract.js")
# The page's files, named here once; the service worker keeps them all, the
# package check looks for them all (page-files.txt, beside the page's
# folder). The script's entry is page.js; the bundler follows its imports.
file(GLOB page_modules CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/*/*.js)
add_custom_command(OUTPUT ${web}/typea.js ${web}/typea-lab.js ${CMAKE_BINARY_DIR}/page-graph.json
        ${CMAKE_BINARY_DIR}/lab-graph.json
    COMMAND ${CMAKE_COMMAND} -E make_directory ${web}
    COMMAND ${TYPEA_NODE} ${CMAKE_CURRENT_LIST_DIR}/bundle-page.mjs ${web}/typea.js
        ${CMAKE_BINARY_DIR}/page-graph.json ${async_wasm} ${PROJECT_SOURCE_DIR}/web/dialogue/page.js ${contract}
        ${lab_wasm} ${web}/typea-lab.js ${PROJECT_SOURCE_DIR}/web/lab/lab_page.js ${CMAKE_BINARY_DIR}/lab-graph.json
    DEPENDS ${async_wasm} ${lab_wasm} ${contract} ${page_modules} ${CMAKE_CURRENT_LIST_DIR}/bundle-page.mjs
        ${PROJECT_SOURCE_DIR}/web/package-lock.json
    COMMENT "The page's script: typea.js"
    VERBATIM)
set(page_copies index.html style.css manifest.webmanifest icon.svg icon-192.png icon-512.png lab/typea-worker.js)
set(page_files ${web}/typea.js ${web}/typea-lab.js)
foreach(name ${page_copies})
    set(file ${PROJECT_SOURCE_DIR}/web/${name})
    get_filename_component(name ${name} NAME)
    add_custom_command(OUTPUT ${web}/${name}
        COMMAND ${CMAKE_COMMAND} -E copy ${file} ${web}/${name}
        DEPENDS ${file})
    list(APPEND page_files ${web}/${name})
    list(APPEND page_names ${name})
endforeach()
# The service worker keeps the files under a name of this version's own,
# each checked against its digest (service-worker.cmake, once they are
# built).
set(kept_files ${page_names} typea.js typea-lab.js)
string(JOIN "|" kept_list ${kept_files})
add_custom_command(OUTPUT ${web}/sw.js
    COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${PROJECT_SOURCE_DIR}/web/sw.js.in -DOUTPUT=${web}/sw.js -DFOLDER=${web}
        -DFILES=${kept_list} -DVERSION=${PROJECT_VERSION} -P ${CMAKE_CURRENT_LIST_DIR}/service-worker.cmake
    DEPENDS ${page_files} ${PROJECT_SOURCE_DIR}/web/sw.js.in ${CMAKE_CURRENT_LIST_DIR}/service-worker.cmake
    COMMENT "The service worker: sw.js"
    VERBATIM)
list(APPEND page_files ${web}/sw.js)
string(REPLACE ";" "\n" page_list "${page_names};typea.js;typea-lab.js;sw.js")
file(WRITE ${CMAKE_BINARY_DIR}/page-files.txt "${page_list}\n")
add_custom_target(typea_web ALL DEPENDS ${page_files})
