# The general services: password strength (zxcvbn-c), dates (ICU) and archives (libzip).
pkg_check_modules(GENERAL_ICU REQUIRED IMPORTED_TARGET icu-i18n icu-uc)
pkg_check_modules(GENERAL_LIBZIP REQUIRED IMPORTED_TARGET libzip)
target_link_libraries(strovane_services PUBLIC PkgConfig::GENERAL_ICU PkgConfig::GENERAL_LIBZIP zxcvbn)

# The sensitive-path tables of the connection model (schema/definitions), checked against the
# connection-model schema while they are generated.
strovane_codegen(TARGET strovane_services
                 GENERATOR definitions.py
                 SCHEMA_DIR schema/definitions
                 OUTPUT_SUBDIR services/general/definitions/generated
                 EXTRA_ARGS --connection ${CMAKE_SOURCE_DIR}/schema/connection)

if(STROVANE_BUILD_TESTS)
    enable_testing()
    add_test(NAME definitions_schema_check
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/codegen/definitions.py --check
                     --schema ${CMAKE_SOURCE_DIR}/schema/definitions --out ${CMAKE_BINARY_DIR}/generated/check
                     --connection ${CMAKE_SOURCE_DIR}/schema/connection)
    add_test(NAME definitions_schema_check_catches_slips
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/codegen/definitions_check_test.py
                     ${CMAKE_SOURCE_DIR}/schema/definitions ${CMAKE_SOURCE_DIR}/schema/connection)
endif()
