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
