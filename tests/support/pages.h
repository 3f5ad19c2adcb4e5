// Shows a tab of the main window, as the user's click on it does, and returns its page
// (built the first time).
#pragma once

#include "app/mnform.h"

template <class Page> Page* showPage(vumo::TMnForm* form)
{
    form->showTab(vumo::MnTabOf<Page>::tab);
    return form->page<Page>();
}
