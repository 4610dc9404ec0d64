#pragma once

#include "platform/date.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

// The user's settings: a typed key-value store, one JSON file per domain, written atomically the
// moment a value changes. Values keep their kind; a typed read of a value of another kind gives
// nothing (a date is not a number, a real is not an integer). A value written by hand as plain
// JSON is taken in too: a text, a number (an integer when whole, else a real), a Boolean or a
// list of texts. An entry that is none of these stays in the file as it stood.
//
// The standard domain lives in $XDG_CONFIG_HOME/Brightwell/; named suites sit beside it. Handles
// to the same domain share one in-memory copy.
class Defaults {
public:
    enum class Kind { Boolean, Integer, Real, Text, Data, Date, List, Dictionary };

    static Defaults standard();
    // A named suite; names are plain words (letters, digits, '.', '-', '_').
    static Defaults suite(const QString& name);
    static void removePersistentDomain(const QString& name);
    static QString folder();  // where the domain files live
    static constexpr const char* kStandardDomain = "app.brightwell";

    QString name() const;
    QString filePath() const;

    std::optional<bool> boolean(const QString& key) const;
    std::optional<qint64> integer(const QString& key) const;
    std::optional<double> real(const QString& key) const;
    std::optional<QString> text(const QString& key) const;
    std::optional<QByteArray> data(const QString& key) const;
    std::optional<Date> date(const QString& key) const;
    std::optional<QVariantList> list(const QString& key) const;  // items are typed QVariants
    std::optional<QVariantMap> dictionary(const QString& key) const;
    // A list whose every item is text; nothing when the value is no such list.
    std::optional<QStringList> textList(const QString& key) const;
    bool contains(const QString& key) const;
    std::optional<Kind> kindOf(const QString& key) const;

    void setBoolean(const QString& key, bool value);
    void setInteger(const QString& key, qint64 value);
    void setReal(const QString& key, double value);
    void setText(const QString& key, const QString& value);
    void setData(const QString& key, const QByteArray& value);
    void setDate(const QString& key, Date value);
    void setList(const QString& key, const QVariantList& value);
    void setTextList(const QString& key, const QStringList& value);
    void setDictionary(const QString& key, const QVariantMap& value);
    void remove(const QString& key);

    // Clears every key and deletes the domain's file.
    void removePersistentDomain();

    struct Domain;

private:
    explicit Defaults(std::shared_ptr<Domain> domain) : domain_(std::move(domain)) {}
    static Defaults open(const QString& name);
    std::optional<QVariant> value(const QString& key) const;
    void set(const QString& key, const QVariant& value);

    std::shared_ptr<Domain> domain_;
};

Q_DECLARE_METATYPE(Date)
