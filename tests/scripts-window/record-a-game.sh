#!/bin/sh
# Run under xvfb-run by tests/frontend/test_record_replay.cpp: the game in a window with
# --record, played from outside by xdotool (the places are the stage's, and the window is the
# stage's size), then closed as the desktop closes a program. Usage: record-a-game.sh BINARY RECORD
set -u
# No adverts: the replay runs on the same (unsupported) clients, and the full-screen advert
# would stand over the title.
"$1" --record "$2" --no-adverts &
game=$!
win=$(xdotool search --sync --onlyvisible --name 'Six Rooms' | head -1)
click() { xdotool mousemove --window "$win" "$1" "$2" click 1; sleep "$3"; }
# The intro holds 5 s and plays 9 s before the title.
sleep 18
click 592 346 1.5  # play_btn
click 612 443 2    # next_btns: the first room
click 760 240 2    # Right_btn: to f1
click 300 414 2    # the rope lying in f1: into the bar
click 660 349 1.2  # spot m3: its close-up
xdotool mousemove --window "$win" 400 300
sleep 0.3
click 440 418 1    # the back button
kill -TERM "$game"
wait "$game"
