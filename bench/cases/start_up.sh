# Starting a Wine process that loads KQ_File.fmx and calls KQFile-Version, against
# a bare Windows process that loads nothing, and /bin/true.
OURS=("${FMXHOST[@]}" 'D:\KQ_File.fmx' KQFile-Version)
FLOOR=(wine "$(floor floor_start)")
PEER=(/bin/true)
compare "start + load KQ_File + Version"
OURS=("${FMXHOST[@]}" 'D:\KQ_URL.fmx' KQURL-Version)
FLOOR=(wine "$(floor floor_start)")
compare "start + load KQ_URL + Version"
# The host simulator alone (it loads user32 and shell32 itself): the part of the
# above that no plug-in can change.
OURS=("${FMXHOST[@]}" --help)
FLOOR=(wine "$(floor floor_start)")
compare "start fmxhost alone (--help, no plug-in)"
