#include "services/general/files/zip_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <sys/stat.h>

namespace strovane {

namespace {

constexpr zip_uint32_t kMode = 0100644; // regular file, 0644

class Archive {
public:
    Archive(zip_t* z, QString password) : z_(z), password_(std::move(password)) {}

    bool addFile(const QString& path, QString name) {
        name.replace(u'\\', u'/');
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = file.readAll();
        // libzip reads the buffer when the archive is closed: keep the bytes alive till then.
        kept_.append(bytes);
        zip_source_t* source = zip_source_buffer(z_, kept_.last().constData(), kept_.last().size(), 0);
        if (!source)
            return false;
        const zip_int64_t index =
            zip_file_add(z_, name.toUtf8().constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            return false;
        }
        return finish(index);
    }

    bool addEmptyFolder(QString name) {
        name.replace(u'\\', u'/');
        if (!name.endsWith(u'/'))
            name.append(u'/');
        const zip_int64_t index = zip_dir_add(z_, name.toUtf8().constData(), ZIP_FL_ENC_UTF_8);
        if (index < 0)
            return false;
        return zip_file_set_external_attributes(z_, index, 0, ZIP_OPSYS_UNIX, kMode << 16) == 0;
    }

    bool addFolder(const QString& path, const QString& name) {
        if (!name.isEmpty() && !addEmptyFolder(name))
            return false;
        const QFileInfoList children =
            QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
        for (const QFileInfo& child : children) {
            const QString childName = name.isEmpty() ? child.fileName() : name + u'/' + child.fileName();
            // Links are not followed into folders here, so a link cannot pull outside files in.
            if (child.isSymLink())
                continue;
            if (child.isDir()) {
                if (!addFolder(child.filePath(), childName))
                    return false;
            } else if (child.isFile()) {
                if (!addFile(child.filePath(), childName))
                    return false;
            }
        }
        return true;
    }

private:
    bool finish(zip_int64_t index) {
        if (zip_file_set_external_attributes(z_, index, 0, ZIP_OPSYS_UNIX, kMode << 16) != 0)
            return false;
        if (!password_.isEmpty() &&
            zip_file_set_encryption(z_, index, ZIP_EM_AES_256, password_.toUtf8().constData()) != 0)
            return false;
        return true;
    }

    zip_t* z_;
    QString password_;
    QList<QByteArray> kept_;
};

bool exists(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

bool writeEncryptedZip(const ZipRequest& request, const QString& outputPath) {
    QStringList entries;
    for (const QString& e : request.entries) {
        if (exists(e))
            entries.append(e);
    }
    if (entries.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(outputPath).absolutePath());
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(outputPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        return false;
    bool ok = true;
    {
        Archive archive(z, request.password);
        for (const QString& e : entries) {
            const QFileInfo info(e);
            const QString name = info.fileName();
            if (info.isDir())
                ok = archive.addFolder(e, name);
            else if (info.isFile())
                ok = archive.addFile(e, name);
            if (!ok)
                break;
        }
        if (ok) {
            ok = zip_close(z) == 0;
            z = nullptr;
        }
    }
    if (z)
        zip_discard(z);
    return ok && QFileInfo(outputPath).size() > 0;
}

} // namespace strovane
