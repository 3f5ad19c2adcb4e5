// Each feature connects its controls on the main window, its tray menu items and its
// handlers in one function of its own, called once when the data module is handed to the
// main window.
#pragma once

namespace vumo
{

class TMnForm;
class TDataMod;

void wireContacts(TMnForm& form, TDataMod& dm);
void wireContactNotes(TMnForm& form, TDataMod& dm);
void wireWords(TMnForm& form, TDataMod& dm);
void wireZip(TMnForm& form, TDataMod& dm);
void wireCalendar(TMnForm& form, TDataMod& dm);
void wireUtilities(TMnForm& form, TDataMod& dm);
void wireMail(TMnForm& form, TDataMod& dm);
void wireMailSend(TMnForm& form, TDataMod& dm);
void wireMailGet(TMnForm& form, TDataMod& dm);
void wireWebmarkPrint(TMnForm& form, TDataMod& dm);
void wireWebmarks(TMnForm& form, TDataMod& dm);
void wireRefDocs(TMnForm& form, TDataMod& dm);
void wireWebmarkFiles(TMnForm& form, TDataMod& dm);

} // namespace vumo
