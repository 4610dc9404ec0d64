#pragma once

#include "ui/charger_line_text.h"
#include "ui/dynamic_color.h"

#include <QAbstractButton>
#include <QFont>
#include <QString>
#include <QWidget>

// The small drawn pieces the Power tab is built from: texts, symbols, the rows' icon tiles, the
// dividers, the link button and the charger's two lines.

// One text in one style: on a single line, or wrapped onto as many lines as it needs.
class PowerTextLabel : public QWidget {
    Q_OBJECT

public:
    struct Style {
        double pixelSize = 12;
        QFont::Weight weight = QFont::Normal;
        DynamicColor color;
        bool wraps = false;
        bool tabular = false;                    // digits of equal width
        Qt::Alignment alignment = Qt::AlignLeft;  // of a single line within the label
    };

    PowerTextLabel(const QString& text, Style style, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    QFont font() const;

    bool hasHeightForWidth() const override { return style_.wraps; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double textWidth() const;

    QString text_;
    Style style_;
};

// A symbol drawn at a glyph size in one colour, in a box of its own size.
class PowerSymbol : public QWidget {
    Q_OBJECT

public:
    PowerSymbol(const QString& name, double pointSize, DynamicColor color, QWidget* parent = nullptr);

    QString name() const { return name_; }
    void setSymbol(const QString& name, DynamicColor color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    double pointSize_;
    DynamicColor color_;
};

// A row's icon: the symbol in its tint on a rounded square of the tint at 16 %.
class AlertRowIcon : public QWidget {
    Q_OBJECT

public:
    static constexpr double kSide = 30;
    static constexpr double kCornerRadius = 8;
    static constexpr double kSymbolPointSize = 13;
    static constexpr double kFillOpacity = 0.16;

    AlertRowIcon(const QString& symbol, DynamicColor tint, QWidget* parent = nullptr);
    QString symbol() const { return symbol_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    DynamicColor tint_;
};

// The thin line between two row groups, starting `leadingInset` in.
class PowerDivider : public QWidget {
    Q_OBJECT

public:
    explicit PowerDivider(double leadingInset, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double leadingInset_;
};

// A button drawn as a link: its text in the accent colour.
class PowerLinkButton : public QAbstractButton {
    Q_OBJECT

public:
    PowerLinkButton(const QString& text, double pixelSize, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double pixelSize_;
};

// The charger's title over its detail, the detail wrapping as far as it needs.
class ChargerLineView : public QWidget {
    Q_OBJECT

public:
    explicit ChargerLineView(QWidget* parent = nullptr);

    const ChargerLineText& line() const { return line_; }
    void setLine(const ChargerLineText& line);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChargerLineText line_;
};
