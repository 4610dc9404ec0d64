#pragma once

#include <QString>

// The program's private folder, which stands for an application bundle: it holds the helper
// service's executable and its descriptor, Library/LaunchDaemons/app.brightwell.helper.plist.
namespace AppBundle {

// The executable's own folder when it holds the descriptor's folder (the build tree), else
// <prefix>/libexec/kestrin beside the installed program.
QString folder();

// Where the helper's descriptor lies in `bundle`.
QString helperDescriptorPath(const QString& bundle);

// Whether `relative`, joined to `bundle`, names an executable regular file inside it. Links and
// ".." are resolved first, so a path that leads out of the bundle does not count.
bool holdsExecutable(const QString& bundle, const QString& relative);

}  // namespace AppBundle
