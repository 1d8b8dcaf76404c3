# Object-store entity classes, bindings, model, query fields and store opening (schema/objectstore).
strovane_codegen(TARGET strovane_store
                 GENERATOR objectstore.py
                 SCHEMA_DIR schema/objectstore
                 OUTPUT_SUBDIR store/objectstore_gen)

# The engine under the object store.
pkg_check_modules(LMDB REQUIRED IMPORTED_TARGET lmdb)
target_link_libraries(strovane_store PUBLIC PkgConfig::LMDB Qt6::Concurrent QCoro6::Core)
