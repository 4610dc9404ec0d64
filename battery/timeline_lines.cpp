/*
 * Converts charge samples to and from lines of JSON. Decoding splits the text at line feeds and
 * gives each line first to a quick reader that walks the bytes without building a document, then,
 * if that gives up, to Qt's JSON parser; a line both refuse is kept as damaged. The two readers
 * must agree on what a valid sample is, so a change to the fields or their rules belongs in both,
 * and in the encoder.
 */
#include "battery/timeline_lines.h"

#include "battery/store_file.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace TimelineLines {

namespace {

// The applications a sample names: at most three when the program wrote it.
constexpr qsizetype kUsualApps = 3;

// A strict reader of the form `encodeLine` writes: an object with the sample's keys, numbers,
// true, false, null and strings without escapes. On anything else it gives up (nothing), and the
// general JSON reader decides about the line. What it accepts, the general reader accepts alike.
class FastReader {
public:
    // Keeps pointers into the caller's bytes, which must outlive the reader; the finished sample
    // holds copies and does not depend on them.
    explicit FastReader(QByteArrayView line) : at_(line.data()), end_(line.data() + line.size()) {}

    // Takes the keys in any order, each at most once. A comma must be followed by another key, so
    // a trailing comma ends in nothing, as does an empty object.
    std::optional<ChargeSample> sample() {
        if (!take('{')) return std::nullopt;
        std::optional<double> t;
        std::optional<double> pct;
        std::optional<bool> plugged;
        std::optional<bool> charging;
        bool hasWatts = false;
        bool hasApps = false;
        ChargeSample sample;
        do {
            const auto key = string();
            if (!key || !take(':')) return std::nullopt;
            // A key seen twice is left to the general reader.
            if (*key == "t" && !t) {
                t = number();
                if (!t) return std::nullopt;
            } else if (*key == "pct" && !pct) {
                pct = number();
                if (!pct) return std::nullopt;
            } else if (*key == "plugged" && !plugged) {
                plugged = boolean();
                if (!plugged) return std::nullopt;
            } else if (*key == "charging" && !charging) {
                charging = boolean();
                if (!charging) return std::nullopt;
            } else if (*key == "watts" && !hasWatts) {
                // The flag is separate from the value because null leaves watts empty, and a
                // second "watts" must still be noticed.
                hasWatts = true;
                // In a do-while loop, continue jumps to the condition, so the comma after null is
                // still consumed before the next key.
                if (word("null")) continue;
                sample.watts = number();
                if (!sample.watts) return std::nullopt;
            } else if (*key == "apps" && !hasApps) {
                hasApps = true;
                if (word("null")) continue;
                sample.apps = apps();
                if (!sample.apps) return std::nullopt;
            } else {
                // An unknown key ends the quick reading but does not condemn the line: the general
                // reader ignores keys it does not look up.
                return std::nullopt;
            }
        } while (take(','));
        if (!take('}') || !atEnd() || !t || !pct || !plugged || !charging) return std::nullopt;
        // The percentage goes through the same rule as in the general reader: 80 and 80.0 both
        // give 80, while 80.5 gives nothing.
        const auto whole = StoreFile::integer(QJsonValue(*pct));
        if (!whole) return std::nullopt;
        sample.t = Date{*t};
        sample.pct = *whole;
        sample.plugged = *plugged;
        sample.charging = *charging;
        return sample;
    }

private:
    void skipSpace() {
        while (at_ < end_ && (*at_ == ' ' || *at_ == '\t' || *at_ == '\r' || *at_ == '\n')) ++at_;
    }
    bool atEnd() {
        skipSpace();
        return at_ == end_;
    }
    // Moves past the character only on a match, so after a refusal the caller can try something
    // else at the same place.
    bool take(char wanted) {
        skipSpace();
        if (at_ == end_ || *at_ != wanted) return false;
        ++at_;
        return true;
    }
    // Does not look at what follows the word. In "nullx" the word matches, and the x then fails
    // the caller's test for a comma or closing bracket.
    bool word(std::string_view wanted) {
        skipSpace();
        if (static_cast<size_t>(end_ - at_) < wanted.size() || std::memcmp(at_, wanted.data(), wanted.size()) != 0)
            return false;
        at_ += wanted.size();
        return true;
    }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    void digits() {
        while (at_ < end_ && isDigit(*at_)) ++at_;
    }

    // The bytes between the quotes; nothing for an escape or a control character.
    std::optional<std::string_view> string() {
        if (!take('"')) return std::nullopt;
        const char* start = at_;
        for (; at_ < end_; ++at_) {
            // Where char is signed, the bytes of non-ASCII UTF-8 text are negative and would look
            // like control characters without this cast.
            const auto byte = static_cast<unsigned char>(*at_);
            // The length is taken from the position of the closing quote, and the increment then
            // steps past that quote. The view points into the line; nothing is copied.
            if (byte == '"') return std::string_view(start, static_cast<size_t>(at_++ - start));
            if (byte == '\\' || byte < 0x20) return std::nullopt;
        }
        return std::nullopt;
    }

    // A number in JSON's own grammar; nothing for anything else or a value beyond a double.
    std::optional<double> number() {
        skipSpace();
        const char* start = at_;
        if (at_ < end_ && *at_ == '-') ++at_;
        if (at_ == end_ || !isDigit(*at_)) return std::nullopt;
        // JSON allows no leading zeros. For "012" the scan stops after the 0, and the caller then
        // fails on the 1.
        if (*at_ == '0') {
            ++at_;
        } else {
            digits();
        }
        if (at_ < end_ && *at_ == '.') {
            ++at_;
            if (at_ == end_ || !isDigit(*at_)) return std::nullopt;
            digits();
        }
        if (at_ < end_ && (*at_ == 'e' || *at_ == 'E')) {
            ++at_;
            if (at_ < end_ && (*at_ == '+' || *at_ == '-')) ++at_;
            if (at_ == end_ || !isDigit(*at_)) return std::nullopt;
            digits();
        }
        double value = 0;
        // from_chars ignores the locale but would also take words such as "inf", which is why the
        // grammar is checked first. A value like 1e999 is reported as out of range and gives
        // nothing.
        const auto [end, error] = std::from_chars(start, at_, value);
        if (error != std::errc() || end != at_ || !std::isfinite(value)) return std::nullopt;
        return value;
    }

    std::optional<bool> boolean() {
        if (word("true")) return true;
        if (word("false")) return false;
        return std::nullopt;
    }

    std::optional<QList<AppDrain>> apps() {
        if (!take('[')) return std::nullopt;
        QList<AppDrain> drains;
        // The loop below needs at least one entry, so the empty array is handled here. It yields
        // an empty list, which is not the same as no list.
        if (take(']')) return drains;
        drains.reserve(kUsualApps);
        do {
            auto drain = app();
            if (!drain) return std::nullopt;
            drains.append(std::move(*drain));
        } while (take(','));
        if (!take(']')) return std::nullopt;
        return drains;
    }

    std::optional<AppDrain> app() {
        if (!take('{')) return std::nullopt;
        std::optional<std::string_view> name;
        std::optional<double> wh;
        do {
            const auto key = string();
            if (!key || !take(':')) return std::nullopt;
            if (*key == "name" && !name) {
                name = string();
                if (!name) return std::nullopt;
            } else if (*key == "wh" && !wh) {
                wh = number();
                if (!wh) return std::nullopt;
            } else {
                return std::nullopt;
            }
        } while (take(','));
        if (!take('}') || !name || !wh) return std::nullopt;
        // fromUtf8 would replace malformed bytes silently; decodeLine has already refused such
        // lines. The text is copied here, so the drain no longer needs the line.
        return AppDrain{QString::fromUtf8(name->data(), static_cast<qsizetype>(name->size())), *wh};
    }

    // The next unread byte. It never passes end_, and since each read is preceded by a comparison
    // with end_, the line needs no terminator.
    const char* at_;
    const char* end_;
};

std::optional<AppDrain> decodeDrain(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    // A missing key comes back as an undefined value, which the strict readers refuse just like
    // one of the wrong kind.
    auto name = StoreFile::text(value.toObject().value("name"));
    auto wh = StoreFile::real(value.toObject().value("wh"));
    if (!name || !wh) return std::nullopt;
    return AppDrain{*name, *wh};
}

// The general reader: any JSON the line may hold.
std::optional<ChargeSample> decodeJson(QByteArrayView line) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    auto t = StoreFile::date(object.value("t"));
    auto pct = StoreFile::integer(object.value("pct"));
    auto plugged = StoreFile::boolean(object.value("plugged"));
    auto charging = StoreFile::boolean(object.value("charging"));
    if (!t || !pct || !plugged || !charging) return std::nullopt;
    ChargeSample sample{*t, *pct, *plugged, *charging, std::nullopt, std::nullopt};

    const QJsonValue watts = object.value("watts");
    // Missing and null both mean no reading. A value of another kind refuses the whole line
    // instead of being dropped from the sample.
    if (!watts.isUndefined() && !watts.isNull()) {
        sample.watts = StoreFile::real(watts);
        if (!sample.watts) return std::nullopt;
    }
    const QJsonValue apps = object.value("apps");
    if (apps.isUndefined() || apps.isNull()) return sample;
    if (!apps.isArray()) return std::nullopt;
    QList<AppDrain> drains;
    for (const QJsonValue& entry : apps.toArray()) {
        auto drain = decodeDrain(entry);
        // One bad entry refuses the line, so it ends up among the damaged lines with its bytes
        // intact rather than as a sample with a drain missing.
        if (!drain) return std::nullopt;
        drains.append(*drain);
    }
    sample.apps = drains;
    return sample;
}

// Samples with equal times compare as equivalent, so the stable sort in decode leaves them in file
// order.
bool byTime(const ChargeSample& a, const ChargeSample& b) {
    return a.t < b.t;
}

}  // namespace

std::optional<ChargeSample> decodeLine(QByteArrayView line) {
    // A line torn or damaged into invalid UTF-8 is skipped like any other unreadable line.
    if (!line.isValidUtf8()) return std::nullopt;
    if (auto sample = FastReader(line).sample()) return sample;
    return decodeJson(line);
}

Decoded decode(QByteArrayView text) {
    Decoded decoded;
    // The extra one is for a last line without a line feed. Empty and damaged lines make this an
    // upper bound.
    decoded.samples.reserve(std::count(text.cbegin(), text.cend(), '\n') + 1);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0) end = text.size();
        const QByteArrayView line = text.sliced(start, end - start);
        // Steps over the line feed. For "a\n\nb" the starts are 0, 2 and 3, and the final 5 lies
        // past the end and stops the loop.
        start = end + 1;
        if (line.isEmpty()) continue;
        if (auto sample = decodeLine(line)) {
            decoded.samples.append(std::move(*sample));
        } else {
            decoded.damaged.append(line.toByteArray());
        }
    }
    // Lines stand in time order unless the clock was set back.
    if (!std::is_sorted(decoded.samples.cbegin(), decoded.samples.cend(), byTime))
        std::stable_sort(decoded.samples.begin(), decoded.samples.end(), byTime);
    return decoded;
}

std::optional<QByteArray> encodeLine(const ChargeSample& sample) {
    // JSON has no form for infinity or NaN, so such a sample yields no line at all; the same goes
    // for its watts and each drain below.
    if (!std::isfinite(sample.t.sinceReference)) return std::nullopt;
    QJsonObject object{{"t", StoreFile::dateValue(sample.t)},
                       {"pct", sample.pct},
                       {"plugged", sample.plugged},
                       {"charging", sample.charging}};
    if (sample.watts) {
        if (!std::isfinite(*sample.watts)) return std::nullopt;
        object["watts"] = *sample.watts;
    }
    // An empty list is written as [], so it reads back as an empty list and not as a missing one.
    if (sample.apps) {
        QJsonArray apps;
        for (const AppDrain& drain : *sample.apps) {
            if (!std::isfinite(drain.wh)) return std::nullopt;
            apps.append(QJsonObject{{"name", drain.name}, {"wh", drain.wh}});
        }
        object["apps"] = apps;
    }
    // The compact form has no line breaks, and a line feed inside a name is escaped, so a sample
    // stays on one line. A name with an escape is read back by the general reader.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

}  // namespace TimelineLines
