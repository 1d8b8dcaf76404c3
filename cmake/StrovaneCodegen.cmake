# Runs a code generator of tools/codegen/ (Python 3, standard library only) over a schema folder.
#
#   strovane_codegen(TARGET strovane_model
#                    GENERATOR connection_model.py
#                    SCHEMA_DIR schema/connection
#                    OUTPUT_SUBDIR model/generated)
#
# The generator is called twice:
#   <generator> --list-outputs --schema DIR --out DIR   prints the files it will write, one per line
#                                                         (at configure time, so CMake knows them);
#   <generator> --schema DIR --out DIR                  writes them (at build time, when a schema
#                                                         file or the generator changes).
# Generated files land in <build>/generated/<OUTPUT_SUBDIR>; <build>/generated is on every layer's
# include path, so they are included as "<OUTPUT_SUBDIR>/<file>". Generated .cpp files are added
# to TARGET.
function(strovane_codegen)
    cmake_parse_arguments(ARG "" "TARGET;GENERATOR;SCHEMA_DIR;OUTPUT_SUBDIR" "EXTRA_ARGS" ${ARGN})
    set(generator ${CMAKE_SOURCE_DIR}/tools/codegen/${ARG_GENERATOR})
    set(schema_dir ${CMAKE_SOURCE_DIR}/${ARG_SCHEMA_DIR})
    set(out_dir ${CMAKE_BINARY_DIR}/generated/${ARG_OUTPUT_SUBDIR})
    file(GLOB_RECURSE schema_files CONFIGURE_DEPENDS ${schema_dir}/*)
    file(GLOB_RECURSE generator_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/codegen/*.py)

    execute_process(
        COMMAND ${Python3_EXECUTABLE} ${generator} --list-outputs --schema ${schema_dir} --out ${out_dir}
                ${ARG_EXTRA_ARGS}
        OUTPUT_VARIABLE listed
        RESULT_VARIABLE rc
        ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${ARG_GENERATOR} --list-outputs failed: ${err}")
    endif()
    string(REPLACE "\n" ";" listed "${listed}")
    set(outputs "")
    foreach(f IN LISTS listed)
        if(NOT f STREQUAL "")
            list(APPEND outputs ${out_dir}/${f})
        endif()
    endforeach()

    add_custom_command(
        OUTPUT ${outputs}
        COMMAND ${Python3_EXECUTABLE} ${generator} --schema ${schema_dir} --out ${out_dir} ${ARG_EXTRA_ARGS}
        DEPENDS ${schema_files} ${generator_files}
        COMMENT "Generating ${ARG_OUTPUT_SUBDIR} from ${ARG_SCHEMA_DIR}"
        VERBATIM)
    set(cpp_outputs ${outputs})
    list(FILTER cpp_outputs INCLUDE REGEX "\\.(cpp|h)$")
    target_sources(${ARG_TARGET} PRIVATE ${cpp_outputs})
    # Generated code follows its own conventions; keep the warning wall off it.
    set_source_files_properties(${cpp_outputs} PROPERTIES GENERATED TRUE
        COMPILE_OPTIONS "-Wno-unused-parameter;-Wno-unused-variable")
endfunction()
