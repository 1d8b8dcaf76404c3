# The server records (camelCase JSON under the server rules): generated from schema/zorv/ into
# <build>/generated/model/zorv/generated, compiled into the model layer.
strovane_codegen(TARGET strovane_model
                 GENERATOR camel_model.py
                 SCHEMA_DIR schema/zorv
                 OUTPUT_SUBDIR model/zorv/generated)

if(STROVANE_BUILD_TESTS)
    enable_testing()
    add_test(NAME server_model_schema_check
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/codegen/camel_model.py --check
                     --schema ${CMAKE_SOURCE_DIR}/schema/zorv --out ${CMAKE_BINARY_DIR}/generated/check_zorv)
endif()

if(STROVANE_BUILD_TESTS)
    add_test(NAME server_model_schema_check_catches_slips
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/codegen/server_model_check_test.py
                     ${CMAKE_SOURCE_DIR}/schema/zorv)
endif()
