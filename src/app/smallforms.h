// The splash window shown while the program starts, and the About window.
#pragma once

#include "core/gradientform.h"

#include <QIcon>

namespace vumo
{

// The program's icon, drawn rather than shipped as a file.
QIcon programIcon();

class TSplashForm : public TGradientForm
{
    Q_OBJECT
public:
    explicit TSplashForm(QWidget* parent = nullptr);
};

class TAboutForm : public TGradientForm
{
    Q_OBJECT
public:
    static QString webAddress() { return QStringLiteral("https://vumo-office.org/"); }
    explicit TAboutForm(QWidget* parent = nullptr);
};

} // namespace vumo
