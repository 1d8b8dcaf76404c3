# The cloud records (camelCase JSON): generated from schema/business/ into
# <build>/generated/model/business/generated, compiled into the model layer.
strovane_codegen(TARGET strovane_model
                 GENERATOR camel_model.py
                 SCHEMA_DIR schema/business
                 OUTPUT_SUBDIR model/business/generated)

if(STROVANE_BUILD_TESTS)
    enable_testing()
    add_test(NAME business_model_schema_check
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/codegen/camel_model.py --check
                     --schema ${CMAKE_SOURCE_DIR}/schema/business --out ${CMAKE_BINARY_DIR}/generated/check)
endif()

if(STROVANE_BUILD_TESTS)
    add_test(NAME business_model_schema_check_catches_slips
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/codegen/camel_model_check_test.py
                     ${CMAKE_SOURCE_DIR}/schema/business)
endif()
