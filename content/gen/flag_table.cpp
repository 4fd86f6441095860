/*
 * Holds the flags as data: a row pairs a country's name and code with a program that flags.cpp
 * splits at ';' and then at spaces. Ops paint in the order written, so backgrounds come first and
 * details last. A row's position is the index that CountryName, CountryCode and MakeFlag take, so
 * inserting or sorting rows changes which country an index means. The U op in the Australia and
 * New Zealand rows finds the "GB" row by its code and runs its program. Adjacent string pieces are
 * joined as they stand, so a ';' or space needed at a break must be inside the quotes.
 */
#include "content/gen/flag_table.h"

namespace qh::gen {

// Programs are drawn at 3:2; the ops are described in flags.cpp. Colours are the
// official ones where there are any, rounded to hex.
const FlagEntry kFlagTable[] = {
    {"China", "CN",
     "R 0 0 1 1 EE1C25;S 0.1667 0.25 0.15 0 FFDE00;S 0.3333 0.1 0.05 -121 FFDE00;S 0.4 0.2 0.05 -98 FFDE00;"
     "S 0.4 0.35 0.05 -74 FFDE00;S 0.3333 0.45 0.05 -51 FFDE00"},
    {"United States", "US",
     "H B22234 FFFFFF B22234 FFFFFF B22234 FFFFFF B22234 FFFFFF B22234 FFFFFF B22234 FFFFFF B22234;"
     "R 0 0 0.4 0.5385 3C3B6E;G 0 0 0.4 0.5385 11 9 0.036 FFFFFF"},
    {"United Kingdom", "GB",
     "R 0 0 1 1 012169;X 0.2 FFFFFF;X 0.0667 C8102E;+ 0.5 0.5 0.3333 FFFFFF;+ 0.5 0.5 0.2 C8102E"},
    {"Japan", "JP", "R 0 0 1 1 FFFFFF;C 0.5 0.5 0.3 BC002D"},
    {"South Korea", "KR", "R 0 0 1 1 FFFFFF;K korea 0.5 0.5 0.25 000000"},
    {"Germany", "DE", "H 000000 DD0000 FFCE00"},
    {"France", "FR", "V 0055A4 FFFFFF EF4135"},
    {"Italy", "IT", "V 009246 FFFFFF CE2B37"},
    {"Spain", "ES",
     "H AA151B F1BF00 F1BF00 AA151B;R 0.245 0.36 0.335 0.63 AA151B;R 0.26 0.39 0.32 0.6 F1BF00;"
     "R 0.245 0.3 0.335 0.34 AA151B"},
    {"Brazil", "BR",
     "R 0 0 1 1 009C3B;P FEDF00 0.085 0.5 0.5 0.085 0.915 0.5 0.5 0.915;C 0.5 0.5 0.26 002776;Z 0.5 0.5 0.26;"
     "O 0.58 1.3 0.9 0.055 FFFFFF;Z 0 0 0;S 0.45 0.62 0.022 0 FFFFFF;S 0.55 0.66 0.022 0 FFFFFF;"
     "S 0.5 0.71 0.026 0 FFFFFF;S 0.58 0.58 0.018 0 FFFFFF;S 0.42 0.53 0.018 0 FFFFFF"},
    {"Canada", "CA", "V D52B1E FFFFFF FFFFFF D52B1E;K leaf 0.5 0.5 0.3 D52B1E"},
    {"India", "IN", "H FF9933 FFFFFF 138808;K wheel 0.5 0.5 0.14 000080"},
    {"Russia", "RU", "H FFFFFF 0039A6 D52B1E"},
    {"Australia", "AU",
     "R 0 0 1 1 00008B;U 0 0 0.5 0.5;S 0.25 0.76 0.14 0 FFFFFF 7 0.45;S 0.75 0.84 0.075 0 FFFFFF 7 0.45;"
     "S 0.62 0.47 0.075 0 FFFFFF 7 0.45;S 0.75 0.16 0.075 0 FFFFFF 7 0.45;S 0.87 0.4 0.075 0 FFFFFF 7 0.45;"
     "S 0.81 0.57 0.04 0 FFFFFF"},
    {"Mexico", "MX",
     "V 006847 FFFFFF CE1126;O 0.5 0.52 0.13 0.035 3F7D3A;R 0.41 0.25 0.59 0.5 FFFFFF;E 0.5 0.47 0.065 0.11 8B5A2B;"
     "C 0.5 0.34 0.04 8B5A2B"},
    {"Argentina", "AR",
     "H 74ACDF FFFFFF 74ACDF;S 0.5 0.5 0.14 0 F6B40E 16 0.6;C 0.5 0.5 0.075 F6B40E;C 0.5 0.5 0.055 FCD34D"},
    {"Netherlands", "NL", "H AE1C28 FFFFFF 21468B"},
    {"Belgium", "BE", "V 000000 FDDA24 EF3340"},
    {"Switzerland", "CH",
     "R 0 0 1 1 DA291C;R 0.4375 0.1875 0.5625 0.8125 FFFFFF;R 0.2917 0.40625 0.7083 0.59375 FFFFFF"},
    {"Sweden", "SE", "R 0 0 1 1 006AA7;+ 0.375 0.5 0.2 FECC00"},
    {"Norway", "NO", "R 0 0 1 1 BA0C2F;+ 0.364 0.5 0.25 FFFFFF;+ 0.364 0.5 0.125 00205B"},
    {"Denmark", "DK", "R 0 0 1 1 C8102E;+ 0.378 0.5 0.143 FFFFFF"},
    {"Finland", "FI", "R 0 0 1 1 FFFFFF;+ 0.364 0.5 0.273 002F6C"},
    {"Iceland", "IS", "R 0 0 1 1 02529C;+ 0.36 0.5 0.28 FFFFFF;+ 0.36 0.5 0.14 DC1E35"},
    {"Ireland", "IE", "V 169B62 FFFFFF FF883E"},
    {"Portugal", "PT",
     "V 046A38 046A38 DA291C DA291C DA291C;O 0.4 0.5 0.19 0.05 FFE900;R 0.345 0.34 0.455 0.64 DA291C;"
     "R 0.36 0.37 0.44 0.61 FFFFFF;C 0.4 0.49 0.035 003399"},
    {"Greece", "GR",
     "H 0D5EAF FFFFFF 0D5EAF FFFFFF 0D5EAF FFFFFF 0D5EAF FFFFFF 0D5EAF;R 0 0 0.37 0.5556 0D5EAF;"
     "R 0.148 0 0.222 0.5556 FFFFFF;R 0 0.2222 0.37 0.3333 FFFFFF"},
    {"Turkey", "TR", "R 0 0 1 1 E30A17;M 0.333 0.5 0.25 0.375 0.5 0.2 FFFFFF;S 0.5 0.5 0.125 -90 FFFFFF"},
    {"Poland", "PL", "H FFFFFF DC143C"},
    {"Austria", "AT", "H ED2939 FFFFFF ED2939"},
    {"Ukraine", "UA", "H 0057B7 FFD700"},
    {"Czech Republic", "CZ", "H FFFFFF D7141A;T 0.5 11457E"},
    {"Hungary", "HU", "H CE2939 FFFFFF 477050"},
    {"Romania", "RO", "V 002B7F FCD116 CE1126"},
    {"Bulgaria", "BG", "H FFFFFF 00966E D62612"},
    {"Egypt", "EG",
     "H CE1126 FFFFFF 000000;P C09300 0.41 0.4 0.5 0.47 0.59 0.4 0.56 0.62 0.44 0.62;C 0.5 0.41 0.04 C09300"},
    {"South Africa", "ZA",
     "H E03C31 001489;L -0.05 -0.08 0.42 0.5 0.34 FFFFFF;L -0.05 1.08 0.42 0.5 0.34 FFFFFF;R 0.42 0.33 1 0.67 FFFFFF;"
     "L -0.05 -0.08 0.42 0.5 0.2 007749;L -0.05 1.08 0.42 0.5 0.2 007749;R 0.42 0.4 1 0.6 007749;"
     "T 0.35 FFB612;T 0.28 000000"},
    {"Nigeria", "NG", "V 008751 FFFFFF 008751"},
    {"Israel", "IL", "R 0 0 1 1 FFFFFF;R 0 0.1 1 0.25 0038B8;R 0 0.75 1 0.9 0038B8;K david 0.5 0.5 0.17 0038B8"},
    {"United Arab Emirates", "AE", "H 00732F FFFFFF 000000;R 0 0 0.25 1 FF0000"},
    {"Thailand", "TH", "H A51931 F4F5F8 2D2A4A 2D2A4A F4F5F8 A51931"},
    {"Vietnam", "VN", "R 0 0 1 1 DA251D;S 0.5 0.5 0.3 0 FFFF00"},
    {"Indonesia", "ID", "H FF0000 FFFFFF"},
    {"Philippines", "PH",
     "H 0038A8 CE1126;T 0.5 FFFFFF;S 0.17 0.5 0.16 0 FCD116 8 0.45;C 0.17 0.5 0.075 FCD116;"
     "S 0.065 0.13 0.045 0 FCD116;S 0.065 0.87 0.045 0 FCD116;S 0.42 0.5 0.045 0 FCD116"},
    {"Malaysia", "MY",
     "H CC0001 FFFFFF CC0001 FFFFFF CC0001 FFFFFF CC0001 FFFFFF CC0001 FFFFFF CC0001 FFFFFF CC0001 FFFFFF;"
     "R 0 0 0.5 0.5714 010066;M 0.18 0.2857 0.2 0.215 0.2857 0.165 FFCC00;S 0.34 0.2857 0.14 0 FFCC00 14 0.45"},
    {"Singapore", "SG",
     "H EF3340 FFFFFF;M 0.17 0.26 0.17 0.21 0.26 0.15 FFFFFF;Y 0.3 0.26 0.085 -90 270 5 0.034 FFFFFF"},
    {"New Zealand", "NZ",
     "R 0 0 1 1 00247D;U 0 0 0.5 0.5;S 0.75 0.8 0.085 0 FFFFFF;S 0.75 0.8 0.058 0 CC142B;S 0.63 0.46 0.075 0 FFFFFF;"
     "S 0.63 0.46 0.05 0 CC142B;S 0.75 0.18 0.07 0 FFFFFF;S 0.75 0.18 0.047 0 CC142B;S 0.86 0.38 0.065 0 FFFFFF;"
     "S 0.86 0.38 0.043 0 CC142B"},
    {"Pakistan", "PK", "V FFFFFF 01411C 01411C 01411C;M 0.62 0.5 0.3 0.665 0.43 0.26 FFFFFF;S 0.7 0.36 0.1 40 FFFFFF"},
    {"Bangladesh", "BD", "R 0 0 1 1 006A4E;C 0.45 0.5 0.3 F42A41"},
    {"Chile", "CL", "H FFFFFF D52B1E;R 0 0 0.3333 0.5 0039A6;S 0.1667 0.25 0.125 0 FFFFFF"},
    {"Colombia", "CO", "H FCD116 FCD116 003893 CE1126"},
    {"Peru", "PE", "V D91023 FFFFFF D91023"},
    {"Venezuela", "VE", "H FFCC00 00247D CF142B;Y 0.5 0.74 0.3 200 340 8 0.04 FFFFFF"},
    {"Cuba", "CU", "H 002A8F FFFFFF 002A8F FFFFFF 002A8F;T 0.43 CF142B;S 0.14 0.5 0.12 0 FFFFFF"},
    {"Jamaica", "JM", "R 0 0 1 1 009B3A;P 000000 0 0 0.5 0.5 0 1;P 000000 1 0 0.5 0.5 1 1;X 0.16 FED100"},
    {"Estonia", "EE", "H 0072CE 000000 FFFFFF"},
    {"Lithuania", "LT", "H FDB913 006A44 C1272D"},
    {"Latvia", "LV", "H 9E3039 9E3039 FFFFFF 9E3039 9E3039"},
    {"Tanzania", "TZ",
     "P 1EB53A 0 0 1 0 0 1;P 00A3DD 1 0 1 1 0 1;L -0.05 1.05 1.05 -0.05 0.36 FCD116;L -0.05 1.05 1.05 -0.05 0.25 "
     "000000"},
    {"Ghana", "GH", "H CE1126 FCD116 006B3F;S 0.5 0.5 0.16 0 000000"},
    {"Morocco", "MA", "R 0 0 1 1 C1272D;K pentagram 0.5 0.5 0.26 006233"},
    {"Algeria", "DZ", "V 006233 FFFFFF;M 0.52 0.5 0.25 0.57 0.5 0.2 D21034;S 0.6 0.5 0.11 -90 D21034"},
    {"Tunisia", "TN",
     "R 0 0 1 1 E70013;C 0.5 0.5 0.25 FFFFFF;M 0.49 0.5 0.19 0.53 0.5 0.155 E70013;S 0.55 0.5 0.1 -90 E70013"},
    {"Kuwait", "KW", "H 007A3D FFFFFF CE1126;P 000000 0 0 0.25 0.3333 0.25 0.6667 0 1"},
    {"Senegal", "SN", "V 00853F FDEF42 E31B23;S 0.5 0.5 0.14 0 00853F"},
    {"Cameroon", "CM", "V 007A5E CE1126 FCD116;S 0.5 0.5 0.14 0 FCD116"},
};

// Counted from the array, so a new row needs no other edit: with 8-byte pointers a row is 24
// bytes, and two rows would give 48 / 24 = 2. It has to be worked out here, because the header
// declares the array without a length and sizeof cannot be applied to it elsewhere. Including that
// header also matters for linking, since a const at namespace scope is private to its file unless
// declared extern first. Valid indices run from 0 to one less than this; outside them CountryName
// and CountryCode return an empty string and MakeFlag gives a plain grey picture.
const int kFlagTableSize = static_cast<int>(sizeof(kFlagTable) / sizeof(kFlagTable[0]));

}  // namespace qh::gen
