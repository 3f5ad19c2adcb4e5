#include "core/searchquery.h"

#include "core/dataset.h"
#include "core/messages.h"
#include "core/store.h"

#include <QLineEdit>

namespace vumo
{

bool runSearchQuery(QWidget* window, QLineEdit* edit, Dataset* query)
{
    const QString text = edit->text();
    if (text.isEmpty()) {
        msg::show(window, msg::Kind::Information,
                  QStringLiteral("Must enter something to search for!"));
        edit->setFocus();
        return false;
    }
    query->close();
    // Upper case on both sides for every letter, and "%" or "_" typed by the user are
    // searched for as themselves.
    query->setParam(QStringLiteral("searchstring"), likeContainsPattern(text));
    query->open();
    return true;
}

} // namespace vumo
