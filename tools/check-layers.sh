#!/bin/sh
# Checks every include of the program's and the tools' sources against the
# table of which folder may include which, read from docs/architecture.md
# (the section "## Which folder may include which"): a row "| `folder` | `reached` `reached`* ... |" lets the files of that
# folder (not of its sub-folders, which have rows of their own) include
# headers of their own folder and of the folders named; a star marks a reach
# allowed for now, and is allowed all the same. An include without a folder
# ("tool_cli.h") is one of the file's own folder. Every folder of src/
# holding sources needs a row; folders of tools/ without one are not checked.
#
# Prints one line per include the table does not allow, naming the file, the
# line and what the folder may include, and exits 1; prints nothing and exits 0
# when every include keeps to the table; exits 2 when there is no table.
#
#   tools/check-layers.sh [source root]
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
table=docs/architecture.md
cd "$root" 2>/dev/null && [ -f "$table" ] || { echo "check-layers: $root/$table is missing"; exit 2; }

folders=
for folder in src tools; do [ -d "$folder" ] && folders="$folders $folder"; done
[ -n "$folders" ] || exit 0
# shellcheck disable=SC2086  # the folders are two plain words
find $folders \( -name '*.h' -o -name '*.cpp' \) -type f | LC_ALL=C sort |
  awk -v table="$table" '
    BEGIN {
      while ((getline line < table) > 0) {
        if (line ~ /^#/) inSection = line ~ /^## Which folder may include which/
        if (!inSection || line !~ /^\| *`[^`]+` *\|/) continue
        split(line, cell, "|")
        folder = cell[2]; gsub(/[` ]/, "", folder)
        reach = cell[3]; gsub(/[`*,]/, " ", reach); gsub(/ +/, " ", reach)
        sub(/^ /, "", reach); sub(/ $/, "", reach)
        rows[folder] = reach
        ++rowCount
      }
      if (rowCount == 0) {
        print "check-layers: no rows of folders under \"## Which folder may include which\" in " table
        noTable = 1
        exit
      }
    }
    { CheckFile($0) }
    END { exit noTable ? 2 : bad ? 1 : 0 }

    function CheckFile(file,    folder, own, allowed, n, r, i, line, number, path, dir) {
      folder = file; sub(/\/[^\/]*$/, "", folder)
      if (!(folder in rows)) {
        if (folder ~ /^src\// && !(folder in missing)) {
          missing[folder] = 1
          printf "%s: has no row in %s\n", folder, table
          bad = 1
        }
        return
      }
      own = folder; sub(/^src\//, "", own)
      allowed[own] = 1
      n = split(rows[folder], r, " ")
      for (i = 1; i <= n; i++) allowed[r[i]] = 1
      number = 0
      while ((getline line < file) > 0) {
        ++number
        if (line !~ /^[ \t]*#[ \t]*include[ \t]*"/) continue
        path = line; sub(/^[^"]*"/, "", path); sub(/".*$/, "", path)
        if (path !~ /\//) continue
        dir = path; sub(/\/[^\/]*$/, "", dir)
        if (!(dir in allowed)) {
          printf "%s:%d: includes %s, but %s may include only its own headers%s\n", file,
                 number, path, folder, rows[folder] == "" ? "" : " and those of " rows[folder]
          bad = 1
        }
      }
      close(file)
    }'
