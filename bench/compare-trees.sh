# Sourced by the output comparisons of bench/: compare_trees BEFORE AFTER
# [FILTER] compares every file of two folders byte for byte (each first passed
# through the shell function FILTER, when given), names each file that is
# missing, new or different, prints "all N files are the same" otherwise, and
# returns 0 only when the two folders hold the same files.
compare_trees() {
  local before=$1 after=$2 filter=${3:-cat}
  local status=0 count=0 rel
  while IFS= read -r rel; do
    count=$((count + 1))
    if [[ ! -f "$after/$rel" ]]; then
      echo "missing after: $rel"
      status=1
    elif ! cmp -s <("$filter" "$before/$rel") <("$filter" "$after/$rel"); then
      echo "differs: $rel"
      status=1
    fi
  done < <(cd "$before" && find . -type f | sort)
  while IFS= read -r rel; do
    if [[ ! -f "$before/$rel" ]]; then
      echo "new after: $rel"
      status=1
    fi
  done < <(cd "$after" && find . -type f | sort)
  if [[ $status -eq 0 ]]; then
    echo "all $count files are the same"
  fi
  return $status
}
