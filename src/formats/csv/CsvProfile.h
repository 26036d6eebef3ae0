#pragma once

#include "formats/csv/CsvLayout.h"

#include <QString>

// Mapping profiles: ".csvmap" files in the "CSV Mappings" folder, one per bank
// layout, written by the window's "Save as profile" and editable by hand.
//
// The format: UTF-8 text (a byte-order mark is allowed), lines ending in LF or
// CR LF. Blank lines and lines starting with ";" or "#" are comments (a comment
// takes a whole line: "separator = ;" is a semicolon). "[name]" starts a
// section; other lines are "key = value" (spaces around both are dropped; a
// value in double quotes keeps its spaces, and "" inside stands for one ").
// Keys and section names ignore case.
//
//   [file]
//   ; comma, semicolon, tab, pipe, space or one character
//   separator = ;
//   ; one character, or none
//   quote = "
//   ; auto, or a code page name: utf-8, utf-16, windows-1250 ...
//   encoding = windows-1252
//   ; records before the header (or before the first row), and at the end
//   skip_top = 0
//   skip_bottom = 0
//   ; 1-based record after skip_top that holds the titles; 0: none
//   header_row = 1
//   ; d/m/y, m/d/y, y/m/d or auto
//   date_order = d/m/y
//   ; , or . or auto
//   decimal_mark = ,
//   ; normal, or inverted (a card's list: purchases positive)
//   sign = normal
//
//   [columns]
//   ; role = column, by its title or as #position (1-based); a title that
//   ; begins with "#" or has spaces at its ends is written in quotes. A role
//   ; may be given more than once (memo, category).
//   date = Buchungstag
//   memo = Verwendungszweck
//   memo = #5
//   amount = Betrag
//   ; every column not named here is ignored (default: no)
//   only_named = yes
//
//   [account]
//   ; for rows that do not name their account
//   id = DE12345678901234567890
//   ; CHECKING, SAVINGS, CREDITCARD, MONEYMRKT, CREDITLINE
//   type = CHECKING
//   currency = EUR
//
// A key that is not one of these (also a role word this version does not know)
// is kept, unread, and written back when the profile is saved. A known key with
// a value that means nothing, a role other than memo, category and ignore
// given to a second column, a line that is neither of the above, or a file
// that is not UTF-8 text makes the profile damaged: reading it fails with a
// message naming the line, and the caller falls back to recognising the file.

// Whether name can name a profile of the profiles folder: a plain file name
// ("../x", ".hidden" and "a/b" name none).
bool IsCsvProfileName(const QString &name);

// Reads a profile from its text. False with *error set (when given) to a
// message naming the first damaged line; profile is then left unchanged.
bool ParseCsvProfile(const QString &text, TCsvProfile &profile, QString *error = nullptr);
// The text of a profile in the format above, with a comment line first.
// ParseCsvProfile of it gives the same profile back (Name aside).
QString CsvProfileText(const TCsvProfile &profile);

// Reads "<folder>/<name>.csvmap" (at most 256 KiB, a regular file). False with
// *error set when it cannot be read or is damaged; Name is set to name.
bool LoadCsvProfile(const QString &folder, const QString &name, TCsvProfile &profile,
                    QString *error = nullptr);
// Writes the profile as "<folder>/<name>.csvmap", replacing the file only when
// all of it was written. A name holding "/", "\", ":", NUL or starting with "."
// is refused. False with *error set on failure.
bool SaveCsvProfile(const QString &folder, const QString &name, const TCsvProfile &profile,
                    QString *error = nullptr);

// The profile that fixes everything the layout says (every role by header when
// the file has one, else by position), for "Save as profile".
TCsvProfile ProfileOfLayout(const TCsvLayout &layout);
