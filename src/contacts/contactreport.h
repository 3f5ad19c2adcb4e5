// The printed contact list: its two layouts (Letter and half-letter paper) and the rows it
// prints, one band per contact followed by a line per note.
#pragma once

#include "core/report.h"

namespace vumo
{

class Dataset;

// "CbQrList" on Letter paper, "CbQrList3" on half-letter paper.
ReportLayout contactListLayout(bool letter);

// The band numbers of contactListLayout().
enum ContactListBand { ContactBand = 0, NoteLineBand = 1 };

// Every contact of the table in its order, each followed by its notes when notes is given:
// notes is the detail of contacts by RecordNumber. Both stay owned by the caller and must
// outlive the source.
ReportSource contactListRows(Dataset* contacts, Dataset* notes);

} // namespace vumo
