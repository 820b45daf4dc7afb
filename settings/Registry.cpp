#include "settings/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <array>
#include <utility>

namespace ravelto {

namespace {

using Key = TRegistry::Key;
using Value = TRegistry::Value;

const QString kSoftware = QStringLiteral("SOFTWARE");

QString Folded(const QString& name) {
    return name.toCaseFolded();
}

struct TypeName {
    RegType type;
    const char* name;
};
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

// ---- the file ----------------------------------------------------------

QJsonObject ValueToJson(const Value& value) {
    QJsonObject json;
    json.insert(QStringLiteral("type"), TypeToJson(value.type));
    if (const auto* number = std::get_if<std::uint32_t>(&value.data))
        json.insert(QStringLiteral("data"), static_cast<double>(*number));
    else if (const auto* text = std::get_if<QString>(&value.data))
        json.insert(QStringLiteral("data"), *text);
    else
        json.insert(QStringLiteral("data"),
                    QString::fromLatin1(std::get<QByteArray>(value.data).toHex()));
    return json;
}

QJsonObject KeyToJson(const Key& key) {
    QJsonObject keys;
    for (const auto& [folded, sub] : key.keys)
        keys.insert(sub.name, KeyToJson(sub));
    QJsonObject values;
    for (const auto& [folded, value] : key.values)
        values.insert(value.name, ValueToJson(value));
    QJsonObject json;
    json.insert(QStringLiteral("keys"), keys);
    json.insert(QStringLiteral("values"), values);
    return json;
}

// A value whose type and data do not go together is left out.
std::optional<Value> ValueFromJson(const QString& name, const QJsonValue& json) {
    const std::optional<RegType> type = TypeFromJson(json[QStringLiteral("type")]);
    if (!type)
        return std::nullopt;
    const QJsonValue data = json[QStringLiteral("data")];
    Value value{name, *type, {}};
    if (*type == RegType::Dword) {
        const double number = data.toDouble(-1);
        if (number < 0 || number > 4294967295.0 || number != static_cast<std::uint32_t>(number))
            return std::nullopt;
        value.data = static_cast<std::uint32_t>(number);
    } else if (IsString(*type)) {
        if (!data.isString())
            return std::nullopt;
        value.data = data.toString();
    } else {
        const QByteArray hex = data.toString().toLatin1();
        if (!data.isString() || hex.size() % 2 != 0 ||
            QByteArray::fromHex(hex).toHex() != hex.toLower())
            return std::nullopt;
        value.data = QByteArray::fromHex(hex);
    }
    return value;
}

Key KeyFromJson(const QString& name, const QJsonObject& json) {
    Key key{name, {}, {}};
    const QJsonObject keys = json[QStringLiteral("keys")].toObject();
    for (auto it = keys.begin(); it != keys.end(); ++it)
        key.keys.insert_or_assign(Folded(it.key()), KeyFromJson(it.key(), it->toObject()));
    const QJsonObject values = json[QStringLiteral("values")].toObject();
    for (auto it = values.begin(); it != values.end(); ++it)
        if (std::optional<Value> value = ValueFromJson(it.key(), *it))
            key.values.insert_or_assign(Folded(it.key()), std::move(*value));
    return key;
}

Key ReadStore() {
    QFile file(TRegistry::FileName());
    Key root;
    if (file.open(QIODevice::ReadOnly)) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
        if (error.error == QJsonParseError::NoError && doc.isObject())
            root = KeyFromJson(QString(), doc.object());
    }
    if (!root.keys.contains(Folded(kSoftware)))
        root.keys.emplace(Folded(kSoftware), Key{kSoftware, {}, {}});
    return root;
}

// ---- paths -------------------------------------------------------------

QStringList PathParts(const QString& path) {
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

} // namespace

QString TRegistry::FileName() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Ravelto/registry.json");
}

TRegistry::TRegistry() : root_(ReadStore()) {}

bool TRegistry::OpenKey(const QString& path, bool canCreate) {
    Key* key = (current_ == nullptr || path.startsWith(QLatin1Char('\\'))) ? &root_ : current_;
    // The first key created on the way, undone if the store cannot be written.
    Key* createdIn = nullptr;
    QString created;
    for (const QString& part : PathParts(path)) {
        auto it = key->keys.find(Folded(part));
        if (it == key->keys.end()) {
            if (!canCreate)
                return false;
            if (createdIn == nullptr) {
                createdIn = key;
                created = Folded(part);
            }
            it = key->keys.emplace(Folded(part), Key{part, {}, {}}).first;
        }
        key = &it->second;
    }
    if (createdIn != nullptr && !Flush()) {
        createdIn->keys.erase(created);
        return false;
    }
    current_ = key;
    return true;
}

void TRegistry::CloseKey() {
    current_ = nullptr;
}

std::optional<std::uint32_t> TRegistry::ReadInteger(const QString& name) const {
    if (current_ == nullptr)
        return std::nullopt;
    const auto it = current_->values.find(Folded(name));
    if (it == current_->values.end() || it->second.type != RegType::Dword)
        return std::nullopt;
    return std::get<std::uint32_t>(it->second.data);
}

std::optional<QString> TRegistry::ReadString(const QString& name) const {
    if (current_ == nullptr)
        return std::nullopt;
    const auto it = current_->values.find(Folded(name));
    if (it == current_->values.end() || !IsString(it->second.type))
        return std::nullopt;
    const QString& text = std::get<QString>(it->second.data);
    const qsizetype zero = text.indexOf(QChar(0));
    return zero < 0 ? text : text.left(zero);
}

std::optional<QByteArray> TRegistry::ReadBinaryData(const QString& name) const {
    if (current_ == nullptr)
        return std::nullopt;
    const auto it = current_->values.find(Folded(name));
    if (it == current_->values.end())
        return std::nullopt;
    if (const auto* bytes = std::get_if<QByteArray>(&it->second.data))
        return *bytes;
    return std::nullopt;
}

std::optional<RegType> TRegistry::GetDataType(const QString& name) const {
    if (current_ == nullptr)
        return std::nullopt;
    const auto it = current_->values.find(Folded(name));
    if (it == current_->values.end())
        return std::nullopt;
    return it->second.type;
}

QStringList TRegistry::GetValueNames() const {
    QStringList names;
    if (current_ != nullptr)
        for (const auto& [folded, value] : current_->values)
            names.append(value.name);
    return names;
}

bool TRegistry::WriteInteger(const QString& name, std::uint32_t value) {
    return WriteValue(name, RegType::Dword, value);
}

bool TRegistry::WriteString(const QString& name, const QString& value, RegType type) {
    return IsString(type) && WriteValue(name, type, value);
}

bool TRegistry::WriteBinaryData(const QString& name, const QByteArray& data, RegType type) {
    return !IsString(type) && type != RegType::Dword && WriteValue(name, type, data);
}

// A value replaced keeps the case of the name it was first written with.
bool TRegistry::WriteValue(const QString& name, RegType type, Data data) {
    if (current_ == nullptr || name.isEmpty())
        return false;
    auto& values = current_->values;
    const QString folded = Folded(name);
    const auto old = values.find(folded);
    std::optional<Value> before;
    if (old != values.end())
        before = old->second;
    const QString stored = before ? before->name : name;
    values.insert_or_assign(folded, Value{stored, type, std::move(data)});
    if (Flush())
        return true;
    if (before)
        values.insert_or_assign(folded, std::move(*before));
    else
        values.erase(folded);
    return false;
}

bool TRegistry::Flush() const {
    const QString fileName = FileName();
    if (!QDir().mkpath(QFileInfo(fileName).absolutePath()))
        return false;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(KeyToJson(root_)).toJson());
    return file.commit();
}

} // namespace ravelto
