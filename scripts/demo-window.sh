# shellcheck shell=bash disable=SC2154
# The window half of scripts/demo.sh, sourced by it: the demo catalogue
# service with the demo songs, the program on the person's display, and,
# without a display, a short tour of the window on a virtual one.
#
# Expects $top (the source tree) and $bin (the program folder, build/bin).
# Every process started here is listed in demo_pids and ended by
# demo_stop_all, which demo.sh runs on exit.

demo_pids=()
demo_dir="$top/build/demo-window"

demo_stop_all() {
  local pid
  for pid in "${demo_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${demo_pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  demo_pids=()
}

# Waits up to $1 seconds for the command that follows to succeed.
demo_wait() {
  local seconds=$1
  shift
  local end=$((SECONDS + seconds))
  until "$@"; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.2
  done
}

# The service's content folder: the two demo songs as its songs 12300
# ("Demo Song 1", Morning Walk) and 12301 ("Demo Song 2", Lantern River).
demo_content() {
  local content="$demo_dir/content"
  rm -rf "$content"
  mkdir -p "$content/mp3/bgmusic_64k" "$content/lyric/lrc"
  cp "$bin/demo/morning-walk/music.mp3" "$content/mp3/bgmusic_64k/12300.mp3"
  cp "$bin/demo/morning-walk/lyric.hlf" "$content/lyric/lrc/12300.lrc"
  cp "$bin/demo/lantern-river/music.mp3" "$content/mp3/bgmusic_64k/12301.mp3"
  cp "$bin/demo/lantern-river/lyric.lrc" "$content/lyric/lrc/12301.lrc"
}

# Starts the service on free loopback ports and points the data folder
# $1 (the program's "Vokari" folder) at it with catalogue.ini.
demo_serve() {
  local data=$1 ports="$demo_dir/ports"
  demo_content
  rm -f "$ports"
  # Files go out at 400 kB/s, so that a download's progress can be watched.
  "$bin/vokari-demo-catalogue" --port 0 --port-file "$ports" --songs 2 \
    --content "$demo_dir/content" --rate 400000 >"$demo_dir/catalogue.log" 2>&1 &
  demo_pids+=($!)
  if ! demo_wait 30 test -s "$ports"; then
    echo "demo: the demo catalogue service did not start:" >&2
    cat "$demo_dir/catalogue.log" >&2
    return 1
  fi
  local catalogue file music
  read -r catalogue file music <"$ports"
  mkdir -p "$data"
  printf '[Servers]\r\nCatalogue=http://127.0.0.1:%s\r\nFile=http://127.0.0.1:%s\r\nMusic=http://127.0.0.1:%s\r\n' \
    "$catalogue" "$file" "$music" >"$data/catalogue.ini"
  echo "demo: the demo catalogue service is on http://127.0.0.1:$catalogue (files :$file, music :$music)"
}

# With a display: the program on it, against the demo service, with a data
# folder of its own (build/demo-window/home); the service ends with the window.
demo_open_window() {
  local home="$demo_dir/home"
  mkdir -p "$home"
  demo_serve "$home/Vokari" || return 1
  echo "demo: opening Vokari; data folder $home/Vokari/"
  local status=0
  XDG_DATA_HOME="$home" "$bin/Vokari" || status=$?
  demo_stop_all
  return $status
}

# ---- the tour without a display ----

# The program's shown windows (their ids), main window first.
demo_windows() {
  xdotool search --onlyvisible --pid "$demo_vokari" 2>/dev/null || true
}
demo_other_window() {
  demo_windows | grep -v "^$demo_main\$" | head -1
}
# Finds the main window, the program's 1024 x 680 window, into demo_main.
demo_find_main() {
  local id geometry
  for id in $(demo_windows); do
    geometry=$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)
    if grep -q '^WIDTH=1024$' <<<"$geometry" && grep -q '^HEIGHT=680$' <<<"$geometry"; then
      demo_main=$id
      return 0
    fi
  done
  return 1
}
# A click at a point of window $1.
demo_click() {
  local X=0 Y=0
  [ -n "$1" ] || return 1
  eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^[XY]=')"
  xdotool mousemove $((X + $2)) $((Y + $3)) click 1 mousemove 1 1
}
# Window $1 as a PNG named $2 in the screenshot folder.
demo_shot() {
  local png="$demo_screens/$2.png"
  [ -n "$1" ] || { echo "demo: no window for $2" >&2; return 1; }
  xwd -silent -id "$1" >"$demo_dir/shot.xwd" &&
    ffmpeg -loglevel error -y -i "$demo_dir/shot.xwd" -frames:v 1 -update 1 "$png" &&
    demo_shot_list+=("$png")
}
# Whether the pixel ($2, $3) of window $1 is white (a shown button).
demo_white() {
  local rgb
  xwd -silent -id "$1" >"$demo_dir/pixel.xwd" 2>/dev/null || return 1
  rgb=$(ffmpeg -loglevel error -i "$demo_dir/pixel.xwd" -vf "crop=1:1:$2:$3" -f rawvideo \
    -pix_fmt rgb24 - | od -An -tu1)
  read -r r g b <<<"$rgb"
  [ "${r:-0}" -gt 200 ] && [ "${g:-0}" -gt 200 ] && [ "${b:-0}" -gt 200 ]
}
demo_has_other_window() { [ -n "$(demo_other_window)" ]; }
demo_only_main_window() { [ -z "$(demo_other_window)" ]; }
demo_downloaded() { [ "$(grep -o '"a1"' "$demo_home/Vokari/download/downloaditem.jsn" 2>/dev/null | wc -l)" -ge 2 ]; }
demo_kept() { [ -n "$(ls -A "$demo_home/Vokari/KTV" 2>/dev/null)" ]; }

# Xvfb and a private PulseAudio (its null sink "speakers" as the speakers,
# the monitor of "micsink" as the microphone, silence flowing into it).
demo_virtual_devices() {
  local run="$demo_dir/run"
  mkdir -p "$run/pulse"
  chmod 700 "$run"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$demo_dir/display" \
    2>"$demo_dir/xvfb.log" &
  demo_pids+=($!)
  demo_wait 30 grep -q . "$demo_dir/display" || { echo "demo: Xvfb did not start" >&2; return 1; }
  DISPLAY=":$(cat "$demo_dir/display")"
  export DISPLAY GDK_BACKEND=x11
  unset WAYLAND_DISPLAY
  export XDG_RUNTIME_DIR="$run" PULSE_RUNTIME_PATH="$run/pulse" PULSE_SERVER="unix:$run/pulse/native"
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no -F /dev/null \
    --load="module-native-protocol-unix socket=$run/pulse/native auth-anonymous=1" \
    --load="module-null-sink sink_name=speakers" --load="module-null-sink sink_name=micsink" \
    >"$demo_dir/pulse.log" 2>&1 &
  demo_pids+=($!)
  demo_wait 30 pactl info >/dev/null 2>&1 || { echo "demo: PulseAudio did not start" >&2; return 1; }
  pactl set-default-sink speakers && pactl set-default-source micsink.monitor
  pacat --playback --device=micsink --raw --format=s16le --rate=48000 --channels=2 /dev/zero &
  demo_pids+=($!)
}

# Where the controls lie: the main window's tabs, search box, list rows and
# close button; the karaoke window's panel (small layout); the message box.
demo_tab_y=84 demo_my_performances_x=510 demo_search_x=852 demo_page_back_x=50 demo_page_back_y=78
demo_row_y=232 demo_search_row_y=180 demo_last_button_x=910 demo_play_button_x=802
demo_panel_y=626 demo_play_x=56 demo_key_up_x=552 demo_back_x=512 demo_back_y=622
demo_karaoke_close_x=992 demo_close_x=990 demo_close_y=26 demo_yes_x=200 demo_yes_y=200

# The tour: Newest, both songs downloaded, a search, the first song sung
# one step up by a synthetic singer who follows the key, to its end, its result panels, My
# performances, its replay and the exit question. A screenshot per step
# goes into build/demo-screens/.
demo_tour() {
  demo_screens="$top/build/demo-screens"
  demo_home="$demo_dir/tour-home"
  demo_shot_list=()
  rm -rf "$demo_screens" "$demo_home"
  mkdir -p "$demo_screens" "$demo_home/Vokari"
  demo_virtual_devices || return 1
  demo_serve "$demo_home/Vokari" || return 1
  printf '[Setting]\r\nMultiLanguage=en-US\r\n' >"$demo_home/Vokari/setting.ini"
  XDG_DATA_HOME="$demo_home" "$bin/Vokari" >"$demo_dir/vokari.log" 2>&1 &
  demo_vokari=$!
  demo_pids+=("$demo_vokari")
  demo_main=
  demo_wait 60 demo_find_main || { echo "demo: no main window" >&2; return 1; }
  demo_wait 30 test -f "$demo_home/Vokari/list/songlist_5_1_20.jsn"
  demo_wait 30 demo_only_main_window && sleep 1
  demo_shot "$demo_main" 01-newest

  demo_click "$demo_main" $demo_last_button_x $demo_row_y
  demo_click "$demo_main" $demo_last_button_x $((demo_row_y + 68))
  demo_wait 60 demo_downloaded || { echo "demo: the downloads did not finish" >&2; return 1; }
  sleep 1
  demo_shot "$demo_main" 02-downloaded

  xdotool windowfocus --sync "$demo_main"
  demo_click "$demo_main" $demo_search_x $demo_tab_y
  xdotool type --delay 30 'Song 1'
  xdotool key Return
  sleep 1
  demo_wait 30 demo_only_main_window && sleep 0.5
  demo_shot "$demo_main" 03-search

  demo_click "$demo_main" $demo_last_button_x $demo_search_row_y
  demo_wait 30 demo_has_other_window || { echo "demo: no karaoke window" >&2; return 1; }
  local karaoke
  karaoke=$(demo_other_window)
  demo_wait 60 demo_white "$karaoke" $demo_karaoke_close_x $demo_panel_y ||
    { echo "demo: the song did not get ready" >&2; return 1; }
  # The singer follows the key: the same voice one semitone up.
  local voice="$demo_dir/singer-good-up1.wav"
  ffmpeg -loglevel error -y -i "$bin/demo/morning-walk/singer-good.wav" \
    -af "rubberband=pitch=1.0594630943592953" -ar 48000 -ac 2 -c:a pcm_s16le "$voice" ||
    { echo "demo: cannot shift the singer's voice" >&2; return 1; }
  demo_click "$karaoke" $demo_key_up_x $demo_panel_y
  sleep 0.3
  demo_click "$karaoke" $demo_play_x $demo_panel_y
  paplay --device=micsink "$voice" &
  demo_pids+=($!)
  sleep 12
  demo_shot "$karaoke" 04-singing
  demo_wait 240 demo_kept || { echo "demo: the performance was not kept" >&2; return 1; }
  demo_wait 30 demo_white "$karaoke" $demo_back_x $demo_back_y && sleep 0.3
  demo_shot "$karaoke" 05-results

  demo_click "$karaoke" $demo_back_x $demo_back_y
  demo_wait 30 demo_only_main_window
  demo_click "$demo_main" $demo_page_back_x $demo_page_back_y
  sleep 1
  demo_click "$demo_main" $demo_my_performances_x $demo_tab_y
  sleep 1.5
  demo_shot "$demo_main" 06-my-performances

  demo_click "$demo_main" $demo_play_button_x $demo_row_y
  demo_wait 30 demo_has_other_window && karaoke=$(demo_other_window)
  demo_wait 60 demo_white "$karaoke" $demo_karaoke_close_x $demo_panel_y
  sleep 6
  demo_shot "$karaoke" 07-replay
  demo_click "$karaoke" $demo_karaoke_close_x $demo_panel_y
  demo_wait 30 demo_only_main_window

  demo_click "$demo_main" $demo_close_x $demo_close_y
  demo_wait 30 demo_has_other_window && sleep 0.5
  demo_shot "$(demo_other_window)" 08-exit-question
  demo_click "$(demo_other_window)" $demo_yes_x $demo_yes_y
  demo_wait 30 bash -c "! kill -0 $demo_vokari 2>/dev/null"

  echo
  echo "Screenshots of the window tour:"
  printf '  %s\n' "${demo_shot_list[@]}"
}
