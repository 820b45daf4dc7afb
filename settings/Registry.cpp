/*
 * Keeps a tree of named keys and typed values in one JSON file and matches names without regard to
 * letter case. Load reads the file into root_; OpenKey then puts the exact names of a path into
 * current_, and the readers look there in root_ without touching the file. The writers hand a
 * function to Change. In Batch mode it alters root_ in memory until Commit writes it; in Immediate
 * mode it locks and reads the file afresh, applies the function and writes at once. committed_
 * holds the last tree loaded or written, to which a failed Commit returns.
 */
#include "settings/Registry.h"

#include "settings/ReplaceFile.h"
#include "settings/StoreLock.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>

#include <array>
#include <cerrno>
#include <utility>
#include <variant>

namespace ravelto {

namespace {

const QString kSoftware = QStringLiteral("SOFTWARE");
const QString kKeys = QStringLiteral("keys");
const QString kValues = QStringLiteral("values");
const QString kType = QStringLiteral("type");
const QString kData = QStringLiteral("data");

QString Folded(const QString& name) {
    return name.toCaseFolded();
}

// ---- values ------------------------------------------------------------

using Data = std::variant<std::uint32_t, QString, QByteArray>;

// The alternative held by data follows the type: a number for Dword, text for Sz and ExpandSz,
// bytes for the rest, numbered types included. ValueToJson goes by the alternative alone, so a
// mismatched pair would not read back as it was.
struct Value {
    RegType type = RegType::None;
    Data data;
};

struct TypeName {
    RegType type;
    const char* name;
};
// These names stand in the store file: with one of them changed, the values already stored under
// it are no longer understood.
constexpr std::array<TypeName, 7> kTypeNames{{
    {RegType::None, "REG_NONE"},
    {RegType::Sz, "REG_SZ"},
    {RegType::ExpandSz, "REG_EXPAND_SZ"},
    {RegType::Binary, "REG_BINARY"},
    {RegType::Dword, "REG_DWORD"},
    {RegType::MultiSz, "REG_MULTI_SZ"},
    {RegType::Qword, "REG_QWORD"},
}};

// A known type by its name, any other by its number.
QJsonValue TypeToJson(RegType type) {
    for (const TypeName& t : kTypeNames)
        if (t.type == type)
            return QLatin1String(t.name);
    // A double holds each 32-bit number exactly, so the type comes back unchanged.
    return static_cast<double>(static_cast<std::uint32_t>(type));
}

std::optional<RegType> TypeFromJson(const QJsonValue& json) {
    if (json.isString()) {
        for (const TypeName& t : kTypeNames)
            if (json.toString() == QLatin1String(t.name))
                return t.type;
        return std::nullopt;
    }
    const double number = json.toDouble(-1);
    if (number < 0 || number > 4294967295.0 || number != static_cast<std::uint32_t>(number))
        return std::nullopt;
    return static_cast<RegType>(static_cast<std::uint32_t>(number));
}

bool IsString(RegType type) {
    return type == RegType::Sz || type == RegType::ExpandSz;
}

QJsonObject ValueToJson(const Value& value) {
    QJsonObject json;
    json.insert(kType, TypeToJson(value.type));
    if (const auto* number = std::get_if<std::uint32_t>(&value.data))
        json.insert(kData, static_cast<double>(*number));
    else if (const auto* text = std::get_if<QString>(&value.data))
        json.insert(kData, *text);
    else
        json.insert(kData, QString::fromLatin1(std::get<QByteArray>(value.data).toHex()));
    return json;
}

// A value the readers understand: a known or numbered type with data of the
// shape that type has. Anything else is kept but not read.
std::optional<Value> ValueFromJson(const QJsonValue& json) {
    if (!json.isObject())
        return std::nullopt;
    const std::optional<RegType> type = TypeFromJson(json[kType]);
    if (!type)
        return std::nullopt;
    const QJsonValue data = json[kData];
    Value value{*type, {}};
    if (*type == RegType::Dword) {
        // The same test as for a numbered type: 4294967295 passes, while 4294967296, 0.5 and a
        // number written as a string do not.
        const double number = data.toDouble(-1);
        if (number < 0 || number > 4294967295.0 || number != static_cast<std::uint32_t>(number))
            return std::nullopt;
        value.data = static_cast<std::uint32_t>(number);
    } else if (IsString(*type)) {
        if (!data.isString())
            return std::nullopt;
        value.data = data.toString();
    } else {
        // fromHex skips characters that are not hex digits, so the bytes are turned back into hex
        // and compared: "0g1f" comes back as "001f" and is refused. Upper-case digits pass, and an
        // empty string is an empty value.
        const QByteArray hex = data.toString().toLatin1();
        if (!data.isString() || hex.size() % 2 != 0 ||
            QByteArray::fromHex(hex).toHex() != hex.toLower())
            return std::nullopt;
        value.data = QByteArray::fromHex(hex);
    }
    return value;
}

// ---- keys --------------------------------------------------------------

QJsonObject NewKey() {
    return QJsonObject{{kKeys, QJsonObject()}, {kValues, QJsonObject()}};
}

// An object whose "keys" and "values", where present, are objects.
bool IsKey(const QJsonValue& json) {
    if (!json.isObject())
        return false;
    const QJsonObject key = json.toObject();
    return (!key.contains(kKeys) || key[kKeys].isObject()) &&
           (!key.contains(kValues) || key[kValues].isObject());
}

// The first of the names equal to name but for letter case (in the file's
// order) whose member passes accept.
template <class Accept>
std::optional<QString> FindMember(const QJsonObject& members, const QString& name, Accept accept) {
    // Members that accept refuses are passed over, so a damaged one does not hide another whose
    // name differs from it in case.
    const QString folded = Folded(name);
    for (auto it = members.begin(); it != members.end(); ++it)
        if (Folded(it.key()) == folded && accept(it.value()))
            return it.key();
    return std::nullopt;
}

std::optional<QString> FindKey(const QJsonObject& key, const QString& name) {
    return FindMember(key[kKeys].toObject(), name, IsKey);
}

// The value the readers see under name.
std::optional<QString> FindValue(const QJsonObject& key, const QString& name) {
    return FindMember(key[kValues].toObject(), name,
                      [](const QJsonValue& v) { return ValueFromJson(v).has_value(); });
}

// Any value of that name, understood or not.
std::optional<QString> FindAnyValue(const QJsonObject& key, const QString& name) {
    return FindMember(key[kValues].toObject(), name, [](const QJsonValue&) { return true; });
}

// A name that leads nowhere gives an empty object, not an error. The readers then find nothing,
// for instance when an Immediate change has loaded a tree in which the open key is gone.
QJsonObject KeyAt(const QJsonObject& root, const QStringList& names) {
    QJsonObject key = root;
    for (const QString& name : names)
        key = key[kKeys][name].toObject();
    return key;
}

// Applies change to the key at names (exact names of existing keys) and puts
// the changed key back into its parents.
bool ChangeKeyAt(QJsonObject& key, const QStringList& names, qsizetype depth,
                 const std::function<bool(QJsonObject&)>& change) {
    if (depth == names.size())
        return change(key);
    // QJsonObject holds its members by value, so keys and child are copies and a change deep down
    // reaches key only by being stored again at each level. When change fails, the levels above it
    // are left as they were.
    QJsonObject keys = key[kKeys].toObject();
    QJsonObject child = keys[names[depth]].toObject();
    if (!ChangeKeyAt(child, names, depth + 1, change))
        return false;
    keys[names[depth]] = child;
    key[kKeys] = keys;
    return true;
}

// The exact names of the keys along parts, as far as they exist.
QStringList ExistingPath(const QJsonObject& root, const QStringList& parts) {
    QStringList names;
    QJsonObject key = root;
    for (const QString& part : parts) {
        const std::optional<QString> name = FindKey(key, part);
        if (!name)
            break;
        names << *name;
        key = key[kKeys][*name].toObject();
    }
    // The result stops at the first missing part, so the callers compare its length with that of
    // parts to see whether the whole path exists.
    return names;
}

// The keys along parts, the missing ones created. Fails when a member that is
// not a key has the exact name of a key to create.
std::optional<QStringList> CreatePath(QJsonObject& root, const QStringList& parts) {
    const QStringList names = ExistingPath(root, parts);
    if (names.size() == parts.size())
        return names;
    const QStringList missing = parts.mid(names.size());
    const bool made = ChangeKeyAt(root, names, 0, [&missing](QJsonObject& key) {
        QJsonObject keys = key[kKeys].toObject();
        // FindKey has found no key of this name, so a member that has it exactly is something
        // else, and storing the new key would overwrite it.
        if (keys.contains(missing.front()))
            return false;
        QJsonObject chain = NewKey();
        // Builds the missing keys from the innermost outwards. With A, B and C missing, chain
        // starts as C, is wrapped under the name C and then B, and is finally stored as A.
        for (qsizetype i = missing.size() - 1; i > 0; --i) {
            QJsonObject parent = NewKey();
            parent[kKeys] = QJsonObject{{missing[i], chain}};
            chain = parent;
        }
        keys[missing.front()] = chain;
        key[kKeys] = keys;
        return true;
    });
    if (!made)
        return std::nullopt;
    return names + missing;
}

// Empty parts are dropped, so leading, doubled and trailing backslashes make no difference here;
// OpenKey looks at a leading one itself.
QStringList PathParts(const QString& path) {
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

// ---- the file ----------------------------------------------------------

QJsonObject EmptyStore() {
    QJsonObject root = NewKey();
    root[kKeys] = QJsonObject{{kSoftware, NewKey()}};
    return root;
}

// The tree of a store file, with "SOFTWARE" added where it is missing;
// nothing when the bytes are not a store.
std::optional<QJsonObject> ParseStore(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject() || !IsKey(doc.object()))
        return std::nullopt;
    QJsonObject root = doc.object();
    if (!FindKey(root, kSoftware)) {
        QJsonObject keys = root[kKeys].toObject();
        // A member with this exact name that is not a key makes the whole file count as damaged,
        // as adding the key would destroy it. A key spelled "software" has already been found
        // above, so no second one is added.
        if (keys.contains(kSoftware))
            return std::nullopt;
        keys[kSoftware] = NewKey();
        root[kKeys] = keys;
    }
    return root;
}

// The store as the file holds it, read under lock.
struct Loaded {
    QJsonObject root = EmptyStore();
    QString lockFailure; // why the lock could not be had
    QString unwritable;  // why the file must not be replaced
    QString keptAs;      // where a damaged file went
};

// Returns the parsed tree, or the empty store together with the reasons that stand against
// writing. A file that does not exist gives the empty store and leaves unwritable empty, so the
// first write may create it. Failing to get the lock does not stop the reading.
Loaded Load(TStoreLock& lock, bool makeFolder) {
    Loaded loaded;
    const QString fileName = TRegistry::FileName();
    // A damaged file set aside leaves the lock on it; the next round locks
    // what stands there now.
    for (int round = 0; round < 10; ++round) {
        QString reason;
        const bool locked = lock.Acquire(fileName, makeFolder, reason);
        loaded.lockFailure = locked ? QString() : reason;
        QFile file(fileName);
        // A symbolic link that leads to no file yet is a store not written yet.
        if (!QFileInfo::exists(fileName))
            return loaded;
        // A file that is there but cannot be read must not pass for an empty store, or the next
        // write would replace its contents.
        if (!file.open(QIODevice::ReadOnly)) {
            loaded.unwritable = file.errorString();
            return loaded;
        }
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            loaded.unwritable = file.errorString();
            return loaded;
        }
        if (std::optional<QJsonObject> root = ParseStore(bytes)) {
            loaded.root = std::move(*root);
            return loaded;
        }
        // Without the lock another program may be at work on the file, so a damaged one is left in
        // place and only marked as not to be replaced.
        if (!locked) {
            loaded.unwritable = reason;
            return loaded;
        }
        const QString keptAs = SetAside(fileName, reason);
        if (keptAs.isEmpty()) {
            loaded.unwritable = reason;
            return loaded;
        }
        // Should several rounds set files aside, the first name is the one reported.
        if (loaded.keptAs.isEmpty())
            loaded.keptAs = keptAs;
        lock.Release();
    }
    // Each of the ten rounds found a damaged file and set it aside; giving up here keeps the loop
    // from running on while something goes on writing such files.
    loaded.unwritable = SystemMessage(EAGAIN);
    return loaded;
}

} // namespace

QString TRegistry::FileName() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Ravelto/registry.json");
}

// Batch holds lock_ beyond the constructor, so that what Commit writes is based on what was read
// here. Immediate releases it, since Change takes a lock of its own, and does not ask for the
// folder to be made just for reading.
TRegistry::TRegistry(Mode mode) : mode_(mode), lock_(std::make_unique<TStoreLock>()) {
    Loaded loaded = Load(*lock_, mode == Mode::Batch);
    root_ = committed_ = loaded.root;
    keptAs_ = loaded.keptAs;
    unwritable_ = loaded.unwritable;
    // A missing lock bars writing in Batch only: Immediate tries for it again at each change.
    if (mode == Mode::Batch && unwritable_.isEmpty())
        unwritable_ = loaded.lockFailure;
    if (mode == Mode::Immediate)
        lock_->Release();
}

// Nothing is committed here: batch changes without a Commit are lost with the object.
TRegistry::~TRegistry() = default;

// A path is taken from the open key unless none is open or it begins with a backslash. With
// SOFTWARE open, "A" means SOFTWARE\A and "\A" means A at the root. Existing keys are looked for
// in root_ without reading the file again. On failure the key opened before stays open.
bool TRegistry::OpenKey(const QString& path, bool canCreate) {
    QStringList parts =
        (!current_ || path.startsWith(QLatin1Char('\\'))) ? QStringList() : *current_;
    parts += PathParts(path);
    const QStringList existing = ExistingPath(root_, parts);
    if (existing.size() == parts.size()) {
        current_ = existing;
        return true;
    }
    if (!canCreate)
        return false;
    std::optional<QStringList> names;
    if (!Change([&](QJsonObject& root) {
            names = CreatePath(root, parts);
            return names.has_value();
        }))
        return false;
    current_ = names;
    return true;
}

void TRegistry::CloseKey() {
    current_.reset();
}

// With no key open the result is an empty object, so the readers need no check of their own.
QJsonObject TRegistry::CurrentKey() const {
    return current_ ? KeyAt(root_, *current_) : QJsonObject();
}

namespace {

std::optional<Value> Find(const QJsonObject& key, const QString& name) {
    const std::optional<QString> member = FindValue(key, name);
    if (!member)
        return std::nullopt;
    return ValueFromJson(key[kValues][*member]);
}

} // namespace

std::optional<std::uint32_t> TRegistry::ReadInteger(const QString& name) const {
    const std::optional<Value> value = Find(CurrentKey(), name);
    if (!value || value->type != RegType::Dword)
        return std::nullopt;
    return std::get<std::uint32_t>(value->data);
}

std::optional<QString> TRegistry::ReadString(const QString& name) const {
    const std::optional<Value> value = Find(CurrentKey(), name);
    if (!value || !IsString(value->type))
        return std::nullopt;
    const QString& text = std::get<QString>(value->data);
    // The text is stored whole but read only up to its first null character: "ab", a null and "cd"
    // read as "ab".
    const qsizetype zero = text.indexOf(QChar(0));
    return zero < 0 ? text : text.left(zero);
}

std::optional<QByteArray> TRegistry::ReadBinaryData(const QString& name) const {
    const std::optional<Value> value = Find(CurrentKey(), name);
    if (!value)
        return std::nullopt;
    // Serves every type whose data is bytes; numbers and strings give nothing, even though the
    // value exists.
    if (const auto* bytes = std::get_if<QByteArray>(&value->data))
        return *bytes;
    return std::nullopt;
}

std::optional<RegType> TRegistry::GetDataType(const QString& name) const {
    const std::optional<Value> value = Find(CurrentKey(), name);
    if (!value)
        return std::nullopt;
    return value->type;
}

QStringList TRegistry::GetValueNames() const {
    const QJsonObject key = CurrentKey();
    const QJsonObject values = key[kValues].toObject();
    QStringList names;
    // Of names that differ only in case, the one that FindValue picks is listed, so each name
    // returned leads the readers to that very member.
    for (auto it = values.begin(); it != values.end(); ++it)
        if (FindValue(key, it.key()) == it.key())
            names.append(it.key());
    return names;
}

// Also true for a value that is not understood, which GetValueNames leaves out and the readers do
// not return.
bool TRegistry::HasValue(const QString& name) const {
    return FindAnyValue(CurrentKey(), name).has_value();
}

bool TRegistry::WriteInteger(const QString& name, std::uint32_t value) {
    return WriteValue(name, ValueToJson({RegType::Dword, value}));
}

bool TRegistry::WriteString(const QString& name, const QString& value, RegType type) {
    return IsString(type) && WriteValue(name, ValueToJson({type, value}));
}

bool TRegistry::WriteBinaryData(const QString& name, const QByteArray& data, RegType type) {
    // String types and Dword are refused because ValueFromJson expects data of another shape under
    // them.
    return !IsString(type) && type != RegType::Dword && WriteValue(name, ValueToJson({type, data}));
}

// The value replaced is the one the readers see; without one, a value of
// that name they do not understand. It keeps the case of its name.
bool TRegistry::WriteValue(const QString& name, const QJsonObject& json) {
    if (!current_ || name.isEmpty())
        return false;
    const QStringList path = *current_;
    return Change([&](QJsonObject& root) {
        // The open key is made again should another program have removed it.
        const std::optional<QStringList> names = CreatePath(root, path);
        return names && ChangeKeyAt(root, *names, 0, [&](QJsonObject& key) {
                   QJsonObject values = key[kValues].toObject();
                   const QString member =
                       FindValue(key, name).value_or(FindAnyValue(key, name).value_or(name));
                   values[member] = json;
                   key[kValues] = values;
                   return true;
               });
    });
}

bool TRegistry::DeleteValue(const QString& name) {
    if (!current_)
        return false;
    const QStringList path = *current_;
    return Change([&](QJsonObject& root) {
        const QStringList names = ExistingPath(root, path);
        // With the key gone the value is gone too, which counts as success.
        if (names.size() != path.size())
            return true;
        return ChangeKeyAt(root, names, 0, [&](QJsonObject& key) {
            // A value that is not understood stays in the file, and its name alone does not make
            // the call fail.
            if (const std::optional<QString> member = FindValue(key, name)) {
                QJsonObject values = key[kValues].toObject();
                values.remove(*member);
                key[kValues] = values;
            }
            return true;
        });
    });
}

// Runs change on a copy of the tree and takes the copy over only on success, so a change that
// fails halfway leaves root_ untouched. The functions passed in fail when CreatePath meets a
// member that is not a key, hence EEXIST.
bool TRegistry::Change(const std::function<bool(QJsonObject& root)>& change) {
    if (mode_ == Mode::Batch) {
        QJsonObject next = root_;
        if (!change(next)) {
            error_ = SystemMessage(EEXIST);
            return false;
        }
        // Comparing the trees keeps a write of what is already there from causing a file write at
        // Commit.
        changed_ = changed_ || next != root_;
        root_ = std::move(next);
        return true;
    }
    // One lock spans reading, changing and writing, so that what another program stored since the
    // last load is kept and not overwritten from an old root_.
    TStoreLock lock;
    Loaded fresh = Load(lock, true);
    if (keptAs_.isEmpty())
        keptAs_ = fresh.keptAs;
    QJsonObject next = fresh.root;
    if (!change(next)) {
        error_ = SystemMessage(EEXIST);
        return false;
    }
    // A change that alters nothing, such as deleting an absent value, succeeds even where the file
    // could not be written.
    if (next != fresh.root) {
        const QString refused = fresh.unwritable.isEmpty() ? fresh.lockFailure : fresh.unwritable;
        if (!refused.isEmpty()) {
            error_ = refused;
            return false;
        }
        if (!Write(next, lock))
            return false;
    }
    // root_ now also shows what other programs had written before this change.
    root_ = committed_ = std::move(next);
    return true;
}

bool TRegistry::Write(const QJsonObject& root, TStoreLock& lock) {
    const QString fileName = FileName();
    if (!MakeFolder(QFileInfo(fileName).absolutePath(), error_))
        return false;
    int locked = -1;
    // The mode 0600 lets only the file's owner read and write it.
    if (!ReplaceFile(fileName, QJsonDocument(root).toJson(), 0600, &error_, &locked))
        return false;
    // The lock moves on to what ReplaceFile reported, after success only; on failure it keeps what
    // it had. A batch can therefore commit more than once.
    lock.Adopt(locked);
    return true;
}

// In Immediate mode, or with nothing changed, there is nothing to do and the answer is true, even
// if the store cannot be written.
bool TRegistry::Commit() {
    if (mode_ != Mode::Batch || !changed_)
        return true;
    // Cleared before the outcome is known, since root_ equals committed_ afterwards either way.
    // After a failure the changes are dropped, so another Commit returns true without writing;
    // they have to be made again first.
    changed_ = false;
    if (!unwritable_.isEmpty() || !Write(root_, *lock_)) {
        if (!unwritable_.isEmpty())
            error_ = unwritable_;
        root_ = committed_;
        return false;
    }
    committed_ = root_;
    return true;
}

} // namespace ravelto
