#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The project's source-repository page, a build setting (KESTRIN_REPOSITORY_URL): an https
// address of the form https://host/owner/name. The star prompt names its owner, name and host
// and opens it in the browser.
struct RepositoryAddress {
    QUrl url;
    QString host;
    QString owner;
    QString name;

    // The build's address; nothing when the setting is not such an address.
    static std::optional<RepositoryAddress> configured();
    // Reads an address: https only, a host, and exactly an owner and a name in its path (a
    // trailing "/" or ".git" is allowed); no user, port other than 443, query or fragment.
    static std::optional<RepositoryAddress> parse(const QString& text);

    // "host/owner/name": the address without its scheme.
    QString withoutScheme() const;

    bool operator==(const RepositoryAddress&) const = default;
};
