# A buffered split by method and survey line, for comparison only: awk
# keeps each output in a buffer of its own and writes it in large pieces,
# so a file on disk is complete only when the script ends. Output names as
# pelk-split's; trailing-blank and 512-character rules left out.
#   awk -f awk_split.awk -v out=FOLDER RAW
{ sub(/\r$/, "") }
n == 0 && $0 ~ /^[ \t\r]*$/ { next }
{ block[++n] = $0 }
n > 1 && $0 ~ /^ *$/ { flush() }
END { if (n > 0) flush() }
function flush(   key, i, method, line) {
  if (substr(block[2], 1, 4) == "SYNC") {
    key = "SYNC#"
  } else {
    if (substr(block[3], 1, 4) == "OPER") {
      method = substr(block[2], 1, 4); line = substr(block[4], 16, 8)
      gsub(/ /, "", method); gsub(/ /, "", line); head = method line
    }
    key = head
  }
  for (i = 1; i <= n; i++) print block[i] " \r" > (out "/" key ".raw")
  n = 0
}
