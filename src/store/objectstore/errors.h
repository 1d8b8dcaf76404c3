#pragma once

#include <QString>

#include <stdexcept>

namespace strovane::obstore {

// An error of the object database. Callers test the message for the schema-mismatch phrases and for
// "DbFull"/"10101", so every message here is written with care.
class StoreException : public std::runtime_error {
public:
    explicit StoreException(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// A storage failure carrying the engine's error code.
class StorageException : public StoreException {
public:
    StorageException(int code, const QString& message) : StoreException(message), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

// The store reached its size limit. The transaction that hit it was rolled back.
class DbFullException : public StorageException {
public:
    static constexpr int kCode = 10101;
    explicit DbFullException(const QString& detail)
        : StorageException(kCode, QStringLiteral("DbFull (10101): ") + detail) {}
};

// The stored schema disagrees with the model the store is opened with.
class SchemaMismatchException : public StoreException {
public:
    using StoreException::StoreException;
};

// A second store on a directory that a store of this process already holds open. Deliberately not a
// StoreException: the schema-mismatch recovery must not delete a directory that is in use.
class DirectoryInUseError : public std::runtime_error {
public:
    explicit DirectoryInUseError(const QString& directory)
        : std::runtime_error(("Store directory is already open in this process: " + directory).toStdString()) {}
};

// A stored record points outside itself or holds a date out of range.
class RangeError : public StoreException {
public:
    using StoreException::StoreException;
};

// A stored text is not well-formed UTF-8.
class FormatError : public StoreException {
public:
    using StoreException::StoreException;
};

} // namespace strovane::obstore
