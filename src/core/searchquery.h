// The "Search For:" step the calendar and webmarks tabs share: the text typed becomes the
// query's ":searchstring" (contains, any letter case, "%" and "_" as themselves) and the
// query is read again.
#pragma once

class QLineEdit;
class QWidget;

namespace vumo
{

class Dataset;

// False, with "Must enter something to search for!" and the focus on the edit, when the
// edit is empty.
bool runSearchQuery(QWidget* window, QLineEdit* edit, Dataset* query);

} // namespace vumo
