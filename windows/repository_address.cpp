/*
 * Reads a repository page address strictly and splits it into host, owner and name. The build's
 * setting goes through the same `parse` as any other text, so a malformed one gives nothing.
 */
#include "windows/repository_address.h"

#include <QRegularExpression>

#ifndef KESTRIN_REPOSITORY_URL
#define KESTRIN_REPOSITORY_URL ""
#endif

namespace {

constexpr int kHttpsPort = 443;
const QString kGitSuffix = QStringLiteral(".git");

bool isPathWord(const QString& word) {
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9._-]+$"));
    // The pattern alone would let "." and ".." through, which are path steps and not names.
    return allowed.match(word).hasMatch() && word != QStringLiteral(".") && word != QStringLiteral("..");
}

}  // namespace

std::optional<RepositoryAddress> RepositoryAddress::configured() {
    return parse(QStringLiteral(KESTRIN_REPOSITORY_URL));
}

std::optional<RepositoryAddress> RepositoryAddress::parse(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QStringLiteral("https") || url.host().isEmpty())
        return std::nullopt;
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment()) return std::nullopt;
    // An address without a port reports the default passed in, so both no port and ":443" pass.
    if (url.port(kHttpsPort) != kHttpsPort) return std::nullopt;
    QStringList parts = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Skipping empty parts allows a trailing "/", but would also hide doubled slashes, so those
    // are looked for in the path itself.
    if (url.path().contains(QStringLiteral("//")) || parts.size() != 2) return std::nullopt;
    QString name = parts.at(1);
    if (name.endsWith(kGitSuffix)) name.chop(kGitSuffix.size());
    // Checked after the suffix is cut: ".git" leaves nothing and "..git" leaves ".", and both are
    // refused.
    if (!isPathWord(parts.at(0)) || !isPathWord(name)) return std::nullopt;
    return RepositoryAddress{url, url.host(), parts.at(0), name};
}

QString RepositoryAddress::withoutScheme() const {
    return host + QLatin1Char('/') + owner + QLatin1Char('/') + name;
}
