# One static library per layer. Sources are found by globbing src/<layer>/, so adding a file
# to a layer needs no edit here.

set(STROVANE_WARNINGS -Wall -Wextra -Werror)

# Headers used nearly everywhere, precompiled once per layer.
set(STROVANE_PCH_HEADERS <QString> <QByteArray> <QList> <QHash> <QMap> <QObject> <QJsonObject>
    <QJsonArray> <QJsonDocument> <QJsonValue> <memory> <optional> <vector> <string> <functional>)

# Globbing finds a new header at the next build, but moc would not look at it again: its stamp says
# it is up to date. When the list of sources changes, the stamp goes, so moc runs again.
function(strovane_autogen_follows_sources target sources)
    set(list_file ${CMAKE_BINARY_DIR}/generated/source_lists/${target}.txt)
    string(REPLACE ";" "\n" content "${sources}")
    set(previous "")
    if(EXISTS ${list_file})
        file(READ ${list_file} previous)
    endif()
    if(NOT previous STREQUAL content)
        file(WRITE ${list_file} "${content}")
        file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    endif()
endfunction()

function(strovane_add_layer name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    set(target strovane_${name})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp
        ${CMAKE_SOURCE_DIR}/src/${name}/*.h
        ${CMAKE_SOURCE_DIR}/src/${name}/*.qrc)
    # A layer may still be empty; the anchor keeps its library valid.
    set(anchor ${CMAKE_BINARY_DIR}/generated/layer_anchors/${name}.cpp)
    if(NOT EXISTS ${anchor})
        file(WRITE ${anchor} "// Links the ${name} layer even while it holds no code of its own.\nnamespace strovane_layers { int ${name}_anchor = 0; }\n")
    endif()
    add_library(${target} STATIC ${sources} ${anchor})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    target_compile_options(${target} PRIVATE ${STROVANE_WARNINGS})
    # No absolute paths in definitions: they would defeat ccache across clones.
    target_compile_definitions(${target} PUBLIC STROVANE_VERSION="${PROJECT_VERSION}")
    target_precompile_headers(${target} PRIVATE ${STROVANE_PCH_HEADERS})
    strovane_autogen_follows_sources(${target} "${sources}")
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()
