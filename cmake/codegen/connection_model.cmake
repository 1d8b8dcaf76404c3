# The connection model: records and enumerations generated from schema/connection/ into
# <build>/generated/model/connection/generated, compiled into the model layer.
strovane_codegen(TARGET strovane_model
                 GENERATOR connection_model.py
                 SCHEMA_DIR schema/connection
                 OUTPUT_SUBDIR model/connection/generated)

# The schema check runs as a test, so a transcription slip fails the suite.
if(STROVANE_BUILD_TESTS)
    enable_testing()
    add_test(NAME connection_model_schema_check
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/codegen/connection_model.py --check
                     --schema ${CMAKE_SOURCE_DIR}/schema/connection --out ${CMAKE_BINARY_DIR}/generated/check)
endif()

# The generated sources hold tables and one-line accessors; the reading and writing code they
# call is hand-written. Build them with light optimisation and line tables only, to keep the
# ~200 records of the full model quick to compile.
execute_process(
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/codegen/connection_model.py --list-outputs
            --schema ${CMAKE_SOURCE_DIR}/schema/connection --out ${CMAKE_BINARY_DIR}/generated/model/connection/generated
    OUTPUT_VARIABLE connection_model_outputs)
string(REPLACE "\n" ";" connection_model_outputs "${connection_model_outputs}")
list(FILTER connection_model_outputs INCLUDE REGEX "\\.cpp$")
list(TRANSFORM connection_model_outputs PREPEND ${CMAKE_BINARY_DIR}/generated/model/connection/generated/)
set_property(SOURCE ${connection_model_outputs} APPEND PROPERTY COMPILE_OPTIONS -O1 -g1)

if(STROVANE_BUILD_TESTS)
    add_test(NAME connection_model_schema_check_catches_slips
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/codegen/connection_model_check_test.py
                     ${CMAKE_SOURCE_DIR}/schema/connection)
endif()
