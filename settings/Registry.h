#pragma once
// A small registry of our own: a tree of keys below HKEY_CURRENT_USER, each
// holding typed values, kept in one JSON file in the user's configuration
// folder ($XDG_CONFIG_HOME/Ravelto/registry.json).
//
// Key and value names are compared without letter case and keep the case they
// were created with. The key "SOFTWARE" always exists. Every change is written
// to the file at once, atomically; a change that cannot be written is undone
// and reported as failed. A missing, empty or damaged file reads as an empty
// store and is only ever replaced by a complete new file.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <optional>
#include <variant>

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

class TRegistry {
public:
    // Reads the store file; no key is open afterwards.
    TRegistry();
    // The open key points into this object's tree.
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    // The store file of the current user.
    static QString FileName();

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

    bool WriteInteger(const QString& name, std::uint32_t value);
    // type is Sz or ExpandSz.
    bool WriteString(const QString& name, const QString& value, RegType type = RegType::Sz);
    // Raw bytes under any type other than Sz, ExpandSz and Dword.
    bool WriteBinaryData(const QString& name, const QByteArray& data,
                         RegType type = RegType::Binary);

    using Data = std::variant<std::uint32_t, QString, QByteArray>;
    struct Value {
        QString name;
        RegType type = RegType::None;
        Data data;
    };
    struct Key {
        QString name;
        std::map<QString, Key> keys;     // by case-folded name
        std::map<QString, Value> values; // by case-folded name
    };

private:
    bool WriteValue(const QString& name, RegType type, Data data);
    bool Flush() const;

    Key root_;
    Key* current_ = nullptr;
};

} // namespace ravelto
