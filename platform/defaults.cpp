/*
 * Keeps each settings domain as one JSON file and shares a single in-memory copy among the handles
 * open on it. open() finds or loads that copy under a process-wide mutex; getters answer from
 * memory, while set() and remove() change it and rewrite the whole file before they return. On
 * disk a value is an object holding its kind and its value, written by encode() and read by
 * decode(). Plain JSON typed by hand is accepted on load and gains its kind at the next save.
 * Typed getters give nothing for an absent key or another kind; they do not convert.
 */
#include "platform/defaults.h"

#include "platform/atomic_file.h"
#include "platform/quarantine.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cmath>
#include <map>

namespace {

// Domains are read from several threads (the shortcuts run off the main thread), so the shared
// copies and the registry of open domains are guarded by one mutex.
QMutex& storeMutex() {
    static QMutex mutex;
    return mutex;
}

// These names are part of the file format: decode() compares against the same strings, so changing
// one here makes entries already stored under it undecodable.
const char* kindName(Defaults::Kind kind) {
    switch (kind) {
        case Defaults::Kind::Boolean:
            return "boolean";
        case Defaults::Kind::Integer:
            return "integer";
        case Defaults::Kind::Real:
            return "real";
        case Defaults::Kind::Text:
            return "text";
        case Defaults::Kind::Data:
            return "data";
        case Defaults::Kind::Date:
            return "date";
        case Defaults::Kind::List:
            return "list";
        case Defaults::Kind::Dictionary:
            return "dictionary";
    }
    return "";
}

// Recognises only the exact types kept in memory. A plain int, for example, has no kind until
// normalised() has turned it into a 64-bit integer.
std::optional<Defaults::Kind> kindOfVariant(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Bool:
            return Defaults::Kind::Boolean;
        case QMetaType::LongLong:
            return Defaults::Kind::Integer;
        case QMetaType::Double:
            return Defaults::Kind::Real;
        case QMetaType::QString:
            return Defaults::Kind::Text;
        case QMetaType::QByteArray:
            return Defaults::Kind::Data;
        case QMetaType::QVariantList:
            return Defaults::Kind::List;
        case QMetaType::QVariantMap:
            return Defaults::Kind::Dictionary;
        default:
            break;
    }
    // The type id of Date is registered at run time, so it cannot be a case label in the switch.
    if (value.typeId() == qMetaTypeId<Date>()) return Defaults::Kind::Date;
    return std::nullopt;
}

// Normalises the QVariants callers hand in to the eight stored kinds; nothing for other types.
std::optional<QVariant> normalised(const QVariant& value) {
    // Containers are rebuilt item by item, and one item of an unsupported type rejects the whole
    // container: a map with an int and an invalid QVariant gives nothing, not a map with one
    // entry.
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::Long:
        case QMetaType::Short:
        case QMetaType::UInt:
            return QVariant::fromValue<qint64>(value.toLongLong());
        case QMetaType::Float:
            return QVariant::fromValue<double>(value.toDouble());
        case QMetaType::QStringList: {
            // A QStringList has a type id of its own, so it is rewritten as a QVariantList to
            // count as a list; its items are already texts and need no further step.
            QVariantList items;
            for (const QString& item : value.toStringList()) items.append(item);
            return items;
        }
        case QMetaType::QVariantList: {
            QVariantList items;
            for (const QVariant& item : value.toList()) {
                auto one = normalised(item);
                if (!one) return std::nullopt;
                items.append(*one);
            }
            return items;
        }
        case QMetaType::QVariantMap: {
            QVariantMap map;
            const QVariantMap source = value.toMap();
            for (auto it = source.begin(); it != source.end(); ++it) {
                auto one = normalised(it.value());
                if (!one) return std::nullopt;
                map.insert(it.key(), *one);
            }
            return map;
        }
        default:
            break;
    }
    if (kindOfVariant(value)) return value;
    return std::nullopt;
}

// Turns the integer 42 into {"kind": "integer", "value": "42"}. Items inside lists and
// dictionaries are encoded the same way, each with its own kind, so nested values keep their
// types. A value without a kind gives an empty object, which decode() refuses.
QJsonObject encode(const QVariant& value) {
    const auto kind = kindOfVariant(value);
    QJsonObject object;
    if (!kind) return object;
    object["kind"] = kindName(*kind);
    switch (*kind) {
        case Defaults::Kind::Boolean:
            object["value"] = value.toBool();
            break;
        // Integers travel as text: JSON numbers are doubles and lose 64-bit values.
        case Defaults::Kind::Integer:
            object["value"] = QString::number(value.toLongLong());
            break;
        case Defaults::Kind::Real:
            object["value"] = value.toDouble();
            break;
        case Defaults::Kind::Text:
            object["value"] = value.toString();
            break;
        case Defaults::Kind::Data:
            object["value"] = QString::fromLatin1(value.toByteArray().toBase64());
            break;
        case Defaults::Kind::Date:
            object["value"] = value.value<Date>().sinceReference;
            break;
        case Defaults::Kind::List: {
            QJsonArray items;
            for (const QVariant& item : value.toList()) items.append(encode(item));
            object["value"] = items;
            break;
        }
        case Defaults::Kind::Dictionary: {
            QJsonObject entries;
            const QVariantMap map = value.toMap();
            for (auto it = map.begin(); it != map.end(); ++it) entries[it.key()] = encode(it.value());
            object["value"] = entries;
            break;
        }
    }
    return object;
}

// Accepts an entry only when the named kind and the JSON type of the value agree: {"kind":
// "integer", "value": 5} is refused because integers are stored as text. A refused item inside a
// list or dictionary refuses the container too, so load() can keep the original entry intact
// instead of a shortened one.
std::optional<QVariant> decode(const QJsonValue& json) {
    if (!json.isObject()) return std::nullopt;
    const QJsonObject object = json.toObject();
    const QString kind = object.value("kind").toString();
    const QJsonValue value = object.value("value");
    if (kind == "boolean" && value.isBool()) return QVariant(value.toBool());
    if (kind == "integer" && value.isString()) {
        bool ok = false;
        const qint64 number = value.toString().toLongLong(&ok);
        if (!ok) return std::nullopt;
        return QVariant::fromValue<qint64>(number);
    }
    if (kind == "real" && value.isDouble()) return QVariant(value.toDouble());
    if (kind == "text" && value.isString()) return QVariant(value.toString());
    if (kind == "data" && value.isString()) {
        // Strict decoding: without this option stray characters would be skipped and damaged text
        // would yield different bytes.
        auto result = QByteArray::fromBase64Encoding(value.toString().toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
        if (!result) return std::nullopt;
        return QVariant(*result);
    }
    if (kind == "date" && value.isDouble()) return QVariant::fromValue(Date{value.toDouble()});
    if (kind == "list" && value.isArray()) {
        QVariantList items;
        for (const QJsonValue& item : value.toArray()) {
            auto one = decode(item);
            if (!one) return std::nullopt;
            items.append(*one);
        }
        return items;
    }
    if (kind == "dictionary" && value.isObject()) {
        QVariantMap map;
        const QJsonObject entries = value.toObject();
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            auto one = decode(it.value());
            if (!one) return std::nullopt;
            map.insert(it.key(), *one);
        }
        return map;
    }
    return std::nullopt;
}

// Above this size a double can no longer represent each whole number, so a larger one stays a
// real. The limit also keeps the cast to qint64 within range.
constexpr double kLargestExactInteger = 9007199254740992.0;  // 2^53

// The plain JSON a person writes by hand: a text, a number (whole: an integer; else a real), a
// Boolean or a list of texts.
std::optional<QVariant> decodePlain(const QJsonValue& json) {
    if (json.isString()) return QVariant(json.toString());
    if (json.isBool()) return QVariant(json.toBool());
    if (json.isDouble()) {
        // 80 becomes an integer and 0.5 a real. 80.0 also becomes an integer, because the test
        // looks at the value and not at how it was written; 1e300 is whole but too large, so it
        // stays a real.
        const double number = json.toDouble();
        if (std::floor(number) == number && std::fabs(number) <= kLargestExactInteger)
            return QVariant::fromValue<qint64>(static_cast<qint64>(number));
        return QVariant(number);
    }
    // Objects and null end here and are refused. An empty array passes and becomes an empty list.
    if (!json.isArray()) return std::nullopt;
    QVariantList texts;
    for (const QJsonValue& item : json.toArray()) {
        // A list with anything but texts is refused as a whole, so ["a", 1] does not turn into
        // ["a"].
        if (!item.isString()) return std::nullopt;
        texts.append(item.toString());
    }
    return texts;
}

// The name becomes part of a file path. The pattern has no slash and allows no leading dot, so
// "../x" and ".hidden" fail; "a..b" matches the pattern but is refused by the second test.
bool isValidDomainName(const QString& name) {
    static const QRegularExpression pattern("^[A-Za-z0-9_-][A-Za-z0-9._-]{0,199}$");
    return pattern.match(name).hasMatch() && !name.contains("..");
}

}  // namespace

// The state behind every handle on one domain. load() and save() take no lock themselves: whoever
// calls them must hold the store mutex.
struct Defaults::Domain {
    QString name;
    QString path;
    QVariantMap values;
    // Entries of the file that are neither a typed value nor plain JSON of a kind we keep: written
    // back as they stood, so a save never drops a setting it could not read.
    QJsonObject unreadable;
    // False while the file on disk holds settings we could not take in (it could not be read, or
    // it is damaged and could not be moved aside): saving would destroy them.
    bool mayWrite = true;

    void load() {
        values.clear();
        unreadable = {};
        mayWrite = true;
        QFile file(path);
        // No file yet is the normal first run: the domain starts empty and writable, and the first
        // save creates the file.
        if (!file.exists()) return;
        // The file exists but cannot be opened. The domain then works from memory alone: changes
        // are visible through its handles but are not written.
        if (!file.open(QIODevice::ReadOnly)) {
            mayWrite = false;
            return;
        }
        const QByteArray bytes = file.readAll();
        // readAll() does not report failure through its result, which may just be short or empty.
        // Without this check a partly read file would fail to parse and be moved aside as damaged.
        const bool readFailed = file.error() != QFileDevice::NoError;
        file.close();
        if (readFailed) {
            mayWrite = false;
            return;
        }
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            // A damaged file is kept aside for the user, never overwritten.
            mayWrite = quarantineCorruptFile(path).has_value();
            return;
        }
        const QJsonObject entries = document.object().value("values").toObject();
        // Typed entries are tried first, then plain JSON. The two cannot be confused, because
        // decode() takes only objects and decodePlain() takes none.
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (auto value = decode(it.value())) {
                values.insert(it.key(), *value);
            } else if (auto plain = decodePlain(it.value())) {
                values.insert(it.key(), *plain);
            } else {
                unreadable.insert(it.key(), it.value());
            }
        }
    }

    void save() const {
        if (!mayWrite) return;
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Starts from the entries that could not be read and lays the known values over them, so a
        // key present in both is written with its known value.
        QJsonObject entries = unreadable;
        for (auto it = values.begin(); it != values.end(); ++it) entries[it.key()] = encode(it.value());
        QJsonObject root;
        root["domain"] = name;
        root["values"] = entries;
        // A failed write leaves the previous file in place.
        AtomicFile::write(path, QJsonDocument(root).toJson(QJsonDocument::Indented));
    }
};

namespace {

// Handles on the same name must share one Domain, or each would save its own copy over the other's
// changes. The pointers are weak, so a domain is freed with its last handle and read from disk
// again when next opened. Access requires the store mutex.
std::map<QString, std::weak_ptr<Defaults::Domain>>& openDomains() {
    static std::map<QString, std::weak_ptr<Defaults::Domain>> domains;
    return domains;
}

}  // namespace

QString Defaults::folder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Brightwell";
}

// The lock is held through loading, so two threads opening the same name cannot both load it and
// end up with separate copies.
Defaults Defaults::open(const QString& name) {
    QMutexLocker lock(&storeMutex());
    const QString path = folder() + "/" + name + ".json";
    auto& domains = openDomains();
    auto found = domains.find(name);
    if (found != domains.end()) {
        // The folder is worked out anew on each call. If it has changed since the domain was
        // opened, the shared copy belongs to another file and a fresh one is loaded; older handles
        // keep the old one.
        if (auto domain = found->second.lock(); domain && domain->path == path) return Defaults(domain);
    }
    auto domain = std::make_shared<Domain>();
    domain->name = name;
    domain->path = path;
    domain->load();
    domains[name] = domain;
    return Defaults(domain);
}

Defaults Defaults::standard() {
    // The standard domain stays open for the whole run.
    static std::shared_ptr<Domain> keep = open(kStandardDomain).domain_;
    // Must come after the static above: its initialiser calls open(), which takes this same mutex,
    // and QMutex is not recursive by default, so locking first would deadlock on the first call.
    QMutexLocker lock(&storeMutex());
    return Defaults(keep);
}

Defaults Defaults::suite(const QString& name) {
    // Suite names come from code; anything that could leave the settings folder is refused by
    // falling back to a harmless name.
    return open(isValidDomainName(name) && name != kStandardDomain ? name : QString("invalid-suite"));
}

// Goes through suite(), so the standard domain cannot be removed by name; that name is replaced
// like an invalid one.
void Defaults::removePersistentDomain(const QString& name) {
    suite(name).removePersistentDomain();
}

QString Defaults::name() const {
    return domain_->name;
}
QString Defaults::filePath() const {
    return domain_->path;
}

// Hands out a copy made under the lock, so the caller can use it while another thread changes the
// domain.
std::optional<QVariant> Defaults::value(const QString& key) const {
    QMutexLocker lock(&storeMutex());
    auto found = domain_->values.constFind(key);
    if (found == domain_->values.constEnd()) return std::nullopt;
    return *found;
}

// Expects a value already in one of the stored types and does not check it; the setters below see
// to that. The file is rewritten on every call, even when the value is unchanged, and other
// threads wait for the mutex meanwhile.
void Defaults::set(const QString& key, const QVariant& value) {
    QMutexLocker lock(&storeMutex());
    domain_->values.insert(key, value);
    // The new value replaces an entry that could not be read; otherwise the old one would linger
    // beside it and return to the file if the key's value were dropped.
    domain_->unreadable.remove(key);
    domain_->save();
}

bool Defaults::contains(const QString& key) const {
    return value(key).has_value();
}

std::optional<Defaults::Kind> Defaults::kindOf(const QString& key) const {
    auto stored = value(key);
    if (!stored) return std::nullopt;
    return kindOfVariant(*stored);
}

// Comparing the optional with a kind also covers an absent key, since an empty optional differs
// from each kind. The getters below follow the same pattern, and a stored integer 1 is not taken
// for true.
std::optional<bool> Defaults::boolean(const QString& key) const {
    if (kindOf(key) != Kind::Boolean) return std::nullopt;
    return value(key)->toBool();
}

std::optional<qint64> Defaults::integer(const QString& key) const {
    if (kindOf(key) != Kind::Integer) return std::nullopt;
    return value(key)->toLongLong();
}

// Integers are not widened: a hand-written 80 is loaded as an integer, so it is read through
// integer() and gives nothing here.
std::optional<double> Defaults::real(const QString& key) const {
    if (kindOf(key) != Kind::Real) return std::nullopt;
    return value(key)->toDouble();
}

std::optional<QString> Defaults::text(const QString& key) const {
    if (kindOf(key) != Kind::Text) return std::nullopt;
    return value(key)->toString();
}

std::optional<QByteArray> Defaults::data(const QString& key) const {
    if (kindOf(key) != Kind::Data) return std::nullopt;
    return value(key)->toByteArray();
}

std::optional<Date> Defaults::date(const QString& key) const {
    if (kindOf(key) != Kind::Date) return std::nullopt;
    return value(key)->value<Date>();
}

std::optional<QVariantList> Defaults::list(const QString& key) const {
    if (kindOf(key) != Kind::List) return std::nullopt;
    return value(key)->toList();
}

std::optional<QVariantMap> Defaults::dictionary(const QString& key) const {
    if (kindOf(key) != Kind::Dictionary) return std::nullopt;
    return value(key)->toMap();
}

// One item that is not a text gives nothing for the whole list, while an empty list gives an empty
// QStringList, so callers can tell the two apart.
std::optional<QStringList> Defaults::textList(const QString& key) const {
    auto items = list(key);
    if (!items) return std::nullopt;
    QStringList texts;
    for (const QVariant& item : *items) {
        if (item.typeId() != QMetaType::QString) return std::nullopt;
        texts.append(item.toString());
    }
    return texts;
}

void Defaults::setBoolean(const QString& key, bool value) {
    set(key, QVariant(value));
}
// The explicit qint64 matters: kindOfVariant() knows integers only in their 64-bit form, and a
// value of another width would be stored without a kind.
void Defaults::setInteger(const QString& key, qint64 value) {
    set(key, QVariant::fromValue<qint64>(value));
}
void Defaults::setReal(const QString& key, double value) {
    set(key, QVariant(value));
}
void Defaults::setText(const QString& key, const QString& value) {
    set(key, QVariant(value));
}
void Defaults::setData(const QString& key, const QByteArray& value) {
    set(key, QVariant(value));
}
void Defaults::setDate(const QString& key, Date value) {
    set(key, QVariant::fromValue(value));
}

// When an item has no stored form, nothing is changed or saved and the previous value under the
// key stays.
void Defaults::setList(const QString& key, const QVariantList& value) {
    if (auto items = normalised(value)) set(key, *items);
}

// The QVariant turns the texts into a QVariantList, the type setList() takes.
void Defaults::setTextList(const QString& key, const QStringList& value) {
    setList(key, QVariant(value).toList());
}

// Nested values are normalised too, so an int inside a map reads back as a 64-bit integer. As with
// lists, one unsupported value leaves the old dictionary in place.
void Defaults::setDictionary(const QString& key, const QVariantMap& value) {
    if (auto map = normalised(value)) set(key, *map);
}

void Defaults::remove(const QString& key) {
    QMutexLocker lock(&storeMutex());
    const bool removedValue = domain_->values.remove(key) > 0;
    // Looked up before the removal because QJsonObject::remove() does not say whether the key was
    // there. The file is rewritten only if one of the two places held the key.
    const bool removedUnreadable = domain_->unreadable.contains(key);
    domain_->unreadable.remove(key);
    if (removedValue || removedUnreadable) domain_->save();
}

void Defaults::removePersistentDomain() {
    QMutexLocker lock(&storeMutex());
    domain_->values.clear();
    domain_->unreadable = {};
    // Removing the domain is the caller's explicit wish, so even a file we could not read goes.
    QFile::remove(domain_->path);
    // With the old file gone there is nothing left to protect, so saving is allowed again. Open
    // handles stay usable, and the next set() creates a new file.
    domain_->mayWrite = true;
}
