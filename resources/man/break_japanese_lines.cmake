# Lets groff break a man page's Japanese lines after 、 and 。 (a zero-width
# break point, \:), since it breaks only at spaces otherwise, and sets them
# flush left. Usage:
# cmake -DPAGE=FILE -P break_japanese_lines.cmake
file(READ "${PAGE}" text)
string(REPLACE "、" "、\\:" text "${text}")
string(REPLACE "。" "。\\:" text "${text}")
string(REPLACE "）" "）\\:" text "${text}")
# Lines that end in a break point cannot be spread to the margin either:
# they are set flush left.
string(REPLACE "\n.SH NAME" "\n.ad l\n.SH NAME" text "${text}")
file(WRITE "${PAGE}" "${text}")
