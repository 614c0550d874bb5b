#pragma once
// The 16 x 16 menu picture of a category with colours of its own.
#include <QIcon>
#include <QPalette>

class TCategory;

// An empty icon for a category without colours (or none).
QIcon CategoryMenuIcon(const TCategory *category, const QPalette &palette);
