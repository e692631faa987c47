#!/usr/bin/env bash
# An installation with the real setup.exe of the kit under Wine, driven through
# its windows by e2e_install.exe (one package and game folder per case).
#   e2e_install.test.sh KIT_DIR WIN_BUILD_DIR [HOST_TEST_DIR] [e2e_install options...]
# Screenshots of the readme gate, the wizard pages, a large copy, a setup waiting for
# another and the take-back's pages go to build/e2e-shots/ as PNG.
set -euo pipefail
kit="$(cd "$1" && pwd)" win="$(cd "$2" && pwd)"
shift 2
[ $# -gt 0 ] && [[ "$1" != --* ]] && shift  # the host test folder: not needed here

driver="$win/tools/e2e_install.exe"
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
wine_test_begin e2e_install "$kit/Redist/setup.exe" "$driver"
shots="$QUILLET_SOURCE_DIR/build/e2e-shots"
mkdir -p "$shots"

run() { wine "$driver" "$(winpath "$kit")" "$(winpath "$work")" "$(winpath "$shots")" "$@"; }
status=0
if [ $# -gt 0 ]; then
    run "$@" || status=$?
else
    # The cases that take the screenshots and those that follow the keyboard's
    # focus (typing Tab as a real key into the page in front) run one at a time,
    # so that no other case's window covers their pages or takes the activation
    # from them; the others run side by side.
    run --only whole_installation --only enter_alone --only started_from_a_long_folder \
        --only take_back_through_the_pages --only take_back_without_a_record \
        --only changes_window_pictured --only suggested_game_folder \
        --only keys_and_names_on_the_installation_road --only keys_and_names_on_the_take_back ||
        status=$?
    run --only killed_copy_is_undone_by_the_next_installation || status=$?
    # Two setups side by side, the first with a large copy; the first case takes
    # the waiting page's picture.
    # A program that goes for every copy's folder of the temporary folder, other
    # cases' copies included: alone.
    run --only copy_cannot_be_replaced_while_held || status=$?
    run --only second_setup_waits_for_the_first || status=$?
    run --only first_killed_while_the_second_waits || status=$?
    run --jobs 3 --only demo_package --only readme_cancel_no_then_yes \
        --only readme_of_any_size --only readme_that_cannot_be_shown \
        --only back_through_every_page --only refused_entry \
        --only failed_copy_restores_the_game_folder --only package_folder_outside_the_code_page \
        --only read_only_files_twice_then_a_failed_installation \
        --only entry_in_the_work_folder_is_refused --only file_in_place_of_the_installers_folder \
        --only game_gets_the_users_own_rights \
        --only file_that_is_a_link_is_never_replaced \
        --only subfolder_that_is_a_link_is_written_through \
        --only recovery_touches_nothing_through_a_link --only delete_reported_done_but_refused \
        --only take_back_follows_no_link \
        --only waiting_setup_cancelled --only lock_file_left_behind_is_taken_over \
        --only installs_into_a_long_folder --only recorded_package_installs \
        --only damaged_package_is_refused --only take_back_from_the_record_folder \
        --only very_silent_install_and_take_back --only silent_shows_the_progress_page_only \
        --only unattended_failures_end_with_their_codes \
        --only unattended_into_a_folder_that_cannot_be_written \
        --only slash_prompt_is_still_an_unknown_switch \
        --only three_packages_taken_back_through_their_entries --only hostile_readmes \
        --only take_back_killed_midway_is_undone_by_the_next --only game_that_cannot_be_started \
        --only killed_copy_makes_its_starter_fail \
        --only earlier_copies_that_are_links_are_left_alone \
        --only hostile_name_in_a_batch_file --only log_on_the_lock_file_is_refused \
        --only wait_for_the_folder_has_a_limit \
        --only entry_carries_version_size_and_address --only what_if_and_list_change_nothing \
        --only older_version_refused_unattended \
        --only update_keeps_the_edit_and_takes_back_the_dropped_files \
        --only update_under_a_later_package_then_both_taken_back ||
        status=$?
    # Every case of the driver runs in one of the groups above.
    missing="$(comm -23 \
        <(grep -o '^CASE([a-z_0-9]*)' "$QUILLET_SOURCE_DIR/tests/wine/e2e_install.cpp" |
            sed 's/^CASE(\(.*\))$/\1/' | sort -u) \
        <(grep -o -- '--only [a-z_0-9]*' "${BASH_SOURCE[0]}" | awk '{print $2}' | sort -u))"
    if [ -n "$missing" ]; then
        echo "e2e_install.test.sh: cases in no group:" $missing >&2
        status=1
    fi
fi
for bmp in "$shots"/*.bmp; do
    [ -f "$bmp" ] && convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp"
done
exit $status
