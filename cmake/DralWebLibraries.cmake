# dral_web_libraries(<target>)
# The style sheet and script libraries of the audit-step info page, embedded in <target> as Qt
# resources. They are installed from resources/package-lock.json into the build folder (never
# the source tree) by `npm ci`, which runs again only when package.json or the lock file change.
find_program(NPM_PROGRAM npm REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Core)

function(dral_web_libraries target)
  set(source ${PROJECT_SOURCE_DIR}/resources)
  set(npm_dir ${CMAKE_BINARY_DIR}/web_libraries)
  set(modules ${npm_dir}/node_modules)
  set(stamp ${npm_dir}/npm-ci.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${npm_dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${source}/package.json ${source}/package-lock.json
            ${source}/.npmrc ${npm_dir}
    COMMAND ${NPM_PROGRAM} ci --ignore-scripts --prefer-offline --no-audit --no-fund
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    WORKING_DIRECTORY ${npm_dir}
    DEPENDS ${source}/package.json ${source}/package-lock.json ${source}/.npmrc
    COMMENT "Installing the info page's libraries (npm ci)"
    VERBATIM)

  # html2pdf.js ships no bundle; its browser build wants the globals jsPDF and html2canvas.
  set(html2pdf ${npm_dir}/html2pdf_joined.js)
  add_custom_command(
    OUTPUT ${html2pdf}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${html2pdf}
            "-DINPUTS=${modules}/jspdf/dist/jspdf.min.js|${modules}/html2canvas/dist/html2canvas.min.js|${modules}/html2pdf.js/dist/html2pdf.js"
            -P ${PROJECT_SOURCE_DIR}/cmake/join_files.cmake
    DEPENDS ${stamp} ${PROJECT_SOURCE_DIR}/cmake/join_files.cmake
    VERBATIM)

  set(entries
      "QRB_BOOTSTRAP_CSS=${modules}/bootstrap/dist/css/bootstrap.min.css"
      "QRB_JQUERY_JS=${modules}/jquery/dist/jquery.min.js"
      "QRB_POPPER_JS=${modules}/@popperjs/core/dist/umd/popper.min.js"
      "QRB_BOOTSTRAP_JS=${modules}/bootstrap/dist/js/bootstrap.min.js"
      "QRB_BLUEBIRD_JS=${modules}/bluebird/js/browser/bluebird.min.js"
      "QRB_CHART_JS=${modules}/chart.js/dist/chart.umd.js"
      "QRB_SIGNATURE_PAD_JS=${modules}/signature_pad/dist/signature_pad.umd.min.js"
      "QRB_HTML_2_PDF_JS=${html2pdf}")
  set(qrc "<RCC>\n  <qresource prefix=\"/\">\n")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "=.*" "" alias "${entry}")
    string(REGEX REPLACE "^[^=]*=" "" file "${entry}")
    string(APPEND qrc "    <file alias=\"${alias}\">${file}</file>\n")
  endforeach()
  string(APPEND qrc "  </qresource>\n</RCC>\n")
  file(CONFIGURE OUTPUT ${npm_dir}/dral_web_libraries.qrc CONTENT "${qrc}")

  set(generated ${npm_dir}/qrc_dral_web_libraries.cpp)
  add_custom_command(
    OUTPUT ${generated}
    COMMAND Qt6::rcc --name dral_web_libraries -o ${generated} ${npm_dir}/dral_web_libraries.qrc
    DEPENDS ${stamp} ${html2pdf} ${npm_dir}/dral_web_libraries.qrc Qt6::rcc
    VERBATIM)
  target_sources(${target} PRIVATE ${generated})
  set_source_files_properties(${generated} PROPERTIES SKIP_AUTOMOC ON SKIP_AUTOUIC ON)
endfunction()
