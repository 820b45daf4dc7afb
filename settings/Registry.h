#pragma once
// A small registry of our own: a tree of keys below HKEY_CURRENT_USER, each
// holding typed values, kept in one JSON file in the user's configuration
// folder ($XDG_CONFIG_HOME/Ravelto/registry.json). Other programs, and other
// versions of this one, share the file.
//
// Key and value names are compared without letter case and keep the case they
// were created with. The key "SOFTWARE" always exists.
//
// The store keeps what it does not understand: a value of an unknown type or
// of a shape its type does not have, a key of another shape, a second name
// that differs from the first only in letter case, and any other member of
// the file stay exactly as they were read and are written back unchanged; the
// readers below never see them. Changes replace only the value or key they
// name.
//
// Every write replaces the file whole (settings/ReplaceFile.h), under an
// advisory lock (flock) on the store file, or on its folder while there is no
// file yet; a change that cannot be written is undone and reported as failed.
// A file that cannot be read as a store (not JSON, or not shaped as one) is
// set aside as registry.json.damaged (registry.json.damaged.2 and so on when
// that name is taken) and the store starts empty; it is never overwritten.
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace ravelto {

// The value types, numbered as the registry numbers them.
enum class RegType : std::uint32_t {
    None = 0,
    Sz = 1,
    ExpandSz = 2,
    Binary = 3,
    Dword = 4,
    MultiSz = 7,
    Qword = 11,
};

class TStoreLock;

class TRegistry {
public:
    enum class Mode {
        // Every change is written at once, onto the file as it stands then.
        Immediate,
        // The store is read under its lock, which is held until the object
        // goes; changes stay in memory until Commit writes them in one go.
        Batch,
    };

    // Reads the store file; no key is open afterwards.
    explicit TRegistry(Mode mode = Mode::Immediate);
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    // The store file of the current user.
    static QString FileName();

    // Where the file read was set aside because it was damaged; empty when it
    // was read, missing, or could not be moved (writes then fail).
    QString DamagedFileKeptAs() const { return keptAs_; }

    // Opens a key below the key opened last, or below HKEY_CURRENT_USER when
    // none is open or the path starts with a backslash. Parts of the path are
    // separated by backslashes. With canCreate, missing keys are created.
    bool OpenKey(const QString& path, bool canCreate);
    // No key is open afterwards.
    void CloseKey();

    // A REG_DWORD value; any other type or a missing value fails.
    std::optional<std::uint32_t> ReadInteger(const QString& name) const;
    // A REG_SZ or REG_EXPAND_SZ value up to its first zero character, without
    // expanding anything; any other type or a missing value fails.
    std::optional<QString> ReadString(const QString& name) const;
    // The bytes of a value of a type other than the string and number types.
    std::optional<QByteArray> ReadBinaryData(const QString& name) const;
    std::optional<RegType> GetDataType(const QString& name) const;
    // The names of the open key's values, in the case they were created with.
    QStringList GetValueNames() const;
    // Whether the open key holds a value of that name, one the readers do not
    // understand included.
    bool HasValue(const QString& name) const;

    bool WriteInteger(const QString& name, std::uint32_t value);
    // type is Sz or ExpandSz.
    bool WriteString(const QString& name, const QString& value, RegType type = RegType::Sz);
    // Raw bytes under any type other than Sz, ExpandSz and Dword.
    bool WriteBinaryData(const QString& name, const QByteArray& data,
                         RegType type = RegType::Binary);
    // Deletes the value the readers see under that name; a missing value is
    // no error.
    bool DeleteValue(const QString& name);

    // Batch: writes the changes made since the store was read or last
    // committed. When they cannot be written they are undone and the result
    // is false. Nothing changed writes nothing. Immediate: nothing to do.
    bool Commit();

    // The system's reason why the last write failed.
    QString ErrorString() const { return error_; }

private:
    // Applies change to the store: at once to the file (Immediate) or to
    // this object's tree (Batch). change fails when it cannot be made.
    bool Change(const std::function<bool(QJsonObject& root)>& change);
    bool WriteValue(const QString& name, const QJsonObject& json);
    // Replaces the file by root; lock then holds the new file.
    bool Write(const QJsonObject& root, TStoreLock& lock);
    // The open key's object, or an empty one.
    QJsonObject CurrentKey() const;

    Mode mode_;
    std::unique_ptr<TStoreLock> lock_; // Batch: held for the object's life
    QJsonObject root_;
    QJsonObject committed_; // Batch: the tree as the file holds it
    bool changed_ = false;
    // Set when the file could neither be read nor set aside: it is not to be
    // replaced.
    QString unwritable_;
    QString keptAs_;
    QString error_;
    // The exact names of the keys down to the open one.
    std::optional<QStringList> current_;
};

} // namespace ravelto
