/*
 * Draws named symbols as vector outlines taken from an icon font. A name is looked up in a fixed
 * table, its code point becomes a one-character string, and draw turns that into a path, fits it
 * into a rectangle and thickens it to imitate a font weight. pixmap, icon and KivSymbolView all
 * end in draw, so a change there shows in each of them. The table and the font family are set up
 * on first use and kept until the program ends. An unknown name isn't an error: nothing is drawn
 * for it.
 */
#include "ui/SFSymbol.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace quavelin {

namespace {

// Symbol name to Material Icons code point (the glyph's own name after it),
// chosen by meaning.
const QHash<QString, char32_t>& table()
{
    // Built once, on the first call. Lookup is by exact, case-sensitive name, so the order of the
    // rows has no effect. Several names may share a code point: archivebox, archivebox.circle.fill
    // and archivebox.fill all give 0xe1a1, so a code can't be traced back to one name, and a
    // filled variant may look just like the plain one. The codes lie in Unicode's private use area
    // and stand for these pictures only in the matching icon font, so table and font have to be
    // changed together.
    static const QHash<QString, char32_t> t = {
        {QStringLiteral("1.circle.fill"), 0xe400}, // looks_one
        {QStringLiteral("2.circle.fill"), 0xe401}, // looks_two
        {QStringLiteral("airpods"), 0xf003}, // earbuds
        {QStringLiteral("airpodsmax"), 0xf01f}, // headphones
        {QStringLiteral("airpodspro"), 0xf003}, // earbuds
        {QStringLiteral("app.badge"), 0xef40}, // app_registration
        {QStringLiteral("app.fill"), 0xe5c3}, // apps
        {QStringLiteral("archivebox"), 0xe1a1}, // inventory_2
        {QStringLiteral("archivebox.circle.fill"), 0xe1a1}, // inventory_2
        {QStringLiteral("archivebox.fill"), 0xe1a1}, // inventory_2
        {QStringLiteral("arrow.clockwise"), 0xe5d5}, // refresh
        {QStringLiteral("arrow.clockwise.circle.fill"), 0xe2e7}, // change_circle
        {QStringLiteral("arrow.counterclockwise"), 0xe042}, // replay
        {QStringLiteral("arrow.down"), 0xe5db}, // arrow_downward
        {QStringLiteral("arrow.down.circle"), 0xf181}, // arrow_circle_down
        {QStringLiteral("arrow.down.circle.fill"), 0xf181}, // arrow_circle_down
        {QStringLiteral("arrow.down.doc.fill"), 0xe2c4}, // file_download
        {QStringLiteral("arrow.down.left"), 0xf1e5}, // south_west
        {QStringLiteral("arrow.down.right"), 0xf1e4}, // south_east
        {QStringLiteral("arrow.down.right.and.arrow.up.left"), 0xf1cf}, // close_fullscreen
        {QStringLiteral("arrow.down.right.circle.fill"), 0xf1e4}, // south_east
        {QStringLiteral("arrow.down.to.line"), 0xe258}, // vertical_align_bottom
        {QStringLiteral("arrow.left"), 0xe5c4}, // arrow_back
        {QStringLiteral("arrow.left.to.line.compact"), 0xe5dc}, // first_page
        {QStringLiteral("arrow.right"), 0xe5c8}, // arrow_forward
        {QStringLiteral("arrow.right.doc.on.clipboard"), 0xea8e}, // content_paste_go
        {QStringLiteral("arrow.right.to.line.compact"), 0xe5dd}, // last_page
        {QStringLiteral("arrow.triangle.2.circlepath"), 0xe627}, // sync
        {QStringLiteral("arrow.triangle.branch"), 0xe0b6}, // call_split
        {QStringLiteral("arrow.turn.down.right"), 0xe5da}, // subdirectory_arrow_right
        {QStringLiteral("arrow.up"), 0xe5d8}, // arrow_upward
        {QStringLiteral("arrow.up.and.down"), 0xea16}, // height
        {QStringLiteral("arrow.up.arrow.down.circle"), 0xe8d5}, // swap_vert
        {QStringLiteral("arrow.up.circle.fill"), 0xf182}, // arrow_circle_up
        {QStringLiteral("arrow.up.forward.app"), 0xe89e}, // open_in_new
        {QStringLiteral("arrow.up.forward.app.fill"), 0xe89e}, // open_in_new
        {QStringLiteral("arrow.up.left"), 0xf1e2}, // north_west
        {QStringLiteral("arrow.up.left.and.arrow.down.right"), 0xf1ce}, // open_in_full
        {QStringLiteral("arrow.up.right"), 0xf1e1}, // north_east
        {QStringLiteral("arrow.uturn.backward"), 0xe166}, // undo
        {QStringLiteral("arrow.uturn.right"), 0xe15a}, // redo
        {QStringLiteral("battery.50percent"), 0xebdd}, // battery_3_bar
        {QStringLiteral("battery.75percent"), 0xebd4}, // battery_5_bar
        {QStringLiteral("bell.badge.fill"), 0xe7f7}, // notifications_active
        {QStringLiteral("bell.fill"), 0xe7f4}, // notifications
        {QStringLiteral("bolt.fill"), 0xea0b}, // bolt
        {QStringLiteral("bolt.slash.fill"), 0xe3e6}, // flash_off
        {QStringLiteral("book"), 0xea19}, // menu_book
        {QStringLiteral("camera.fill"), 0xe412}, // photo_camera
        {QStringLiteral("character.cursor.ibeam"), 0xe262}, // text_fields
        {QStringLiteral("character.textbox"), 0xf1c6}, // text_snippet
        {QStringLiteral("checkerboard.rectangle"), 0xe421}, // texture
        {QStringLiteral("checkmark"), 0xe5ca}, // check
        {QStringLiteral("checkmark.circle"), 0xe92d}, // check_circle_outline
        {QStringLiteral("checkmark.circle.fill"), 0xe86c}, // check_circle
        {QStringLiteral("checkmark.seal"), 0xef76}, // verified
        {QStringLiteral("checkmark.seal.fill"), 0xef76}, // verified
        {QStringLiteral("checkmark.shield.fill"), 0xe8e8}, // verified_user
        {QStringLiteral("checkmark.square.fill"), 0xe834}, // check_box
        {QStringLiteral("chevron.down"), 0xe5cf}, // expand_more
        {QStringLiteral("chevron.down.circle.fill"), 0xe7cd}, // expand_circle_down
        {QStringLiteral("chevron.left"), 0xe5cb}, // chevron_left
        {QStringLiteral("chevron.right"), 0xe5cc}, // chevron_right
        {QStringLiteral("chevron.up"), 0xe5ce}, // expand_less
        {QStringLiteral("chevron.up.chevron.down"), 0xe5d7}, // unfold_more
        {QStringLiteral("chevron.up.circle.fill"), 0xe7cd}, // expand_circle_down
        {QStringLiteral("circle"), 0xe836}, // radio_button_unchecked
        {QStringLiteral("circle.dashed"), 0xe836}, // radio_button_unchecked
        {QStringLiteral("circle.dashed.inset.filled"), 0xe837}, // radio_button_checked
        {QStringLiteral("circle.hexagongrid.fill"), 0xe3a5}, // blur_on
        {QStringLiteral("circle.lefthalf.filled"), 0xeb37}, // contrast
        {QStringLiteral("clipboard.fill"), 0xe85d}, // assignment
        {QStringLiteral("clock"), 0xe8b5}, // schedule
        {QStringLiteral("clock.arrow.circlepath"), 0xe889}, // history
        {QStringLiteral("cloud.fill"), 0xe2bd}, // cloud
        {QStringLiteral("cpu"), 0xe322}, // memory
        {QStringLiteral("cube.transparent"), 0xe9fe}, // view_in_ar
        {QStringLiteral("cursorarrow"), 0xe323}, // mouse
        {QStringLiteral("cursorarrow.click"), 0xe762}, // ads_click
        {QStringLiteral("cursorarrow.click.2"), 0xe762}, // ads_click
        {QStringLiteral("delete.left.fill"), 0xe14a}, // backspace
        {QStringLiteral("display"), 0xe30c}, // desktop_windows
        {QStringLiteral("doc"), 0xe24d}, // insert_drive_file
        {QStringLiteral("doc.fill"), 0xe24d}, // insert_drive_file
        {QStringLiteral("doc.on.clipboard"), 0xe14f}, // content_paste
        {QStringLiteral("doc.on.clipboard.fill"), 0xe14f}, // content_paste
        {QStringLiteral("doc.on.doc"), 0xe14d}, // content_copy
        {QStringLiteral("doc.on.doc.fill"), 0xe14d}, // content_copy
        {QStringLiteral("doc.richtext"), 0xef42}, // article
        {QStringLiteral("doc.richtext.fill"), 0xef42}, // article
        {QStringLiteral("doc.text"), 0xe873}, // description
        {QStringLiteral("doc.text.fill"), 0xe873}, // description
        {QStringLiteral("doc.text.magnifyingglass"), 0xe880}, // find_in_page
        {QStringLiteral("doc.zipper"), 0xeb2c}, // folder_zip
        {QStringLiteral("dock.arrow.down.rectangle"), 0xe8d7}, // system_update_alt
        {QStringLiteral("dock.rectangle"), 0xe06c}, // call_to_action
        {QStringLiteral("dot.radiowaves.left.and.right"), 0xe1e2}, // wifi_tethering
        {QStringLiteral("drop"), 0xe798}, // water_drop
        {QStringLiteral("drop.fill"), 0xe798}, // water_drop
        {QStringLiteral("eject.fill"), 0xe8fb}, // eject
        {QStringLiteral("ellipsis"), 0xe5d3}, // more_horiz
        {QStringLiteral("ellipsis.circle"), 0xef64}, // pending
        {QStringLiteral("envelope.fill"), 0xe0be}, // email
        {QStringLiteral("exclamationmark.circle.fill"), 0xe000}, // error
        {QStringLiteral("exclamationmark.octagon.fill"), 0xe160}, // report
        {QStringLiteral("exclamationmark.shield.fill"), 0xf014}, // gpp_maybe
        {QStringLiteral("exclamationmark.triangle.fill"), 0xe002}, // warning
        {QStringLiteral("externaldrive"), 0xe1e0}, // usb
        {QStringLiteral("externaldrive.badge.xmark"), 0xe4fa}, // usb_off
        {QStringLiteral("externaldrive.fill"), 0xe1e0}, // usb
        {QStringLiteral("externaldrive.fill.badge.checkmark"), 0xe1e0}, // usb
        {QStringLiteral("eye"), 0xe8f4}, // visibility
        {QStringLiteral("eye.fill"), 0xe8f4}, // visibility
        {QStringLiteral("eye.slash"), 0xe8f5}, // visibility_off
        {QStringLiteral("eye.slash.fill"), 0xe8f5}, // visibility_off
        {QStringLiteral("film.fill"), 0xe02c}, // movie
        {QStringLiteral("film.stack.fill"), 0xe04a}, // video_library
        {QStringLiteral("folder"), 0xe2c8}, // folder_open
        {QStringLiteral("folder.badge.plus"), 0xe2cc}, // create_new_folder
        {QStringLiteral("folder.fill"), 0xe2c7}, // folder
        {QStringLiteral("folder.fill.badge.plus"), 0xe2cc}, // create_new_folder
        {QStringLiteral("gauge.with.dots.needle.67percent"), 0xe9e4}, // speed
        {QStringLiteral("gearshape.2.fill"), 0xe8b8}, // settings
        {QStringLiteral("gearshape.fill"), 0xe8b8}, // settings
        {QStringLiteral("globe"), 0xe894}, // language
        {QStringLiteral("hammer"), 0xe869}, // build
        {QStringLiteral("hand.draw"), 0xe155}, // gesture
        {QStringLiteral("hand.draw.fill"), 0xe155}, // gesture
        {QStringLiteral("hand.point.right.fill"), 0xebb9}, // pan_tool_alt
        {QStringLiteral("hand.point.up.left.fill"), 0xe913}, // touch_app
        {QStringLiteral("hand.raised.fill"), 0xe925}, // pan_tool
        {QStringLiteral("hand.tap.fill"), 0xe913}, // touch_app
        {QStringLiteral("hare.fill"), 0xe799}, // cruelty_free
        {QStringLiteral("headphones"), 0xf01f}, // headphones
        {QStringLiteral("hifispeaker.2.fill"), 0xe32e}, // speaker_group
        {QStringLiteral("hifispeaker.fill"), 0xe32d}, // speaker
        {QStringLiteral("hourglass"), 0xe88b}, // hourglass_empty
        {QStringLiteral("icloud.fill"), 0xe2bd}, // cloud
        {QStringLiteral("infinity"), 0xeb3d}, // all_inclusive
        {QStringLiteral("info.circle"), 0xe88f}, // info_outline
        {QStringLiteral("info.circle.fill"), 0xe88e}, // info
        {QStringLiteral("internaldrive"), 0xe1db}, // storage
        {QStringLiteral("internaldrive.fill"), 0xe1db}, // storage
        {QStringLiteral("iphone"), 0xe32c}, // smartphone
        {QStringLiteral("key.fill"), 0xe0da}, // vpn_key
        {QStringLiteral("keyboard"), 0xe312}, // keyboard
        {QStringLiteral("keyboard.fill"), 0xe312}, // keyboard
        {QStringLiteral("laptopcomputer"), 0xe31e}, // laptop
        {QStringLiteral("laptopcomputer.and.arrow.down"), 0xe31e}, // laptop
        {QStringLiteral("line.3.horizontal"), 0xe5d2}, // menu
        {QStringLiteral("link"), 0xe157}, // link
        {QStringLiteral("link.badge.plus"), 0xe178}, // add_link
        {QStringLiteral("list.bullet"), 0xe241}, // format_list_bulleted
        {QStringLiteral("list.bullet.rectangle"), 0xe0ee}, // list_alt
        {QStringLiteral("list.bullet.rectangle.portrait"), 0xe0ee}, // list_alt
        {QStringLiteral("location.slash"), 0xe0c7}, // location_off
        {QStringLiteral("location.slash.fill"), 0xe0c7}, // location_off
        {QStringLiteral("lock"), 0xe899}, // lock_outline
        {QStringLiteral("lock.file"), 0xe897}, // lock
        {QStringLiteral("lock.fill"), 0xe897}, // lock
        {QStringLiteral("lock.open.fill"), 0xe898}, // lock_open
        {QStringLiteral("lock.shield"), 0xef3d}, // admin_panel_settings
        {QStringLiteral("lock.shield.fill"), 0xef3d}, // admin_panel_settings
        {QStringLiteral("macwindow"), 0xe069}, // web_asset
        {QStringLiteral("macwindow.on.rectangle"), 0xe3e0}, // filter_none
        {QStringLiteral("magnifyingglass"), 0xe8b6}, // search
        {QStringLiteral("map.fill"), 0xe55b}, // map
        {QStringLiteral("memorychip"), 0xe322}, // memory
        {QStringLiteral("menubar.rectangle"), 0xe051}, // web
        {QStringLiteral("message.fill"), 0xe0b7}, // chat
        {QStringLiteral("mic.fill"), 0xe029}, // mic
        {QStringLiteral("mic.slash.fill"), 0xe02b}, // mic_off
        {QStringLiteral("minus"), 0xe15b}, // remove
        {QStringLiteral("minus.circle"), 0xe15d}, // remove_circle_outline
        {QStringLiteral("minus.circle.fill"), 0xe15c}, // remove_circle
        {QStringLiteral("minus.square.fill"), 0xe909}, // indeterminate_check_box
        {QStringLiteral("moon.fill"), 0xe51c}, // dark_mode
        {QStringLiteral("moon.stars.fill"), 0xea46}, // nights_stay
        {QStringLiteral("moon.zzz.fill"), 0xef44}, // bedtime
        {QStringLiteral("music.note"), 0xe405}, // music_note
        {QStringLiteral("network"), 0xeb2f}, // lan
        {QStringLiteral("note.text"), 0xf1fc}, // sticky_note_2
        {QStringLiteral("number"), 0xe9ef}, // tag
        {QStringLiteral("opticaldiscdrive.fill"), 0xe019}, // album
        {QStringLiteral("paintpalette.fill"), 0xe40a}, // palette
        {QStringLiteral("pencil"), 0xe3c9}, // edit
        {QStringLiteral("pencil.line"), 0xe3c9}, // edit
        {QStringLiteral("person.and.background.dotted"), 0xe416}, // portrait
        {QStringLiteral("person.crop.square"), 0xe851}, // account_box
        {QStringLiteral("photo.fill"), 0xe3f4}, // image
        {QStringLiteral("photo.on.rectangle"), 0xe3b6}, // collections
        {QStringLiteral("photo.stack.fill"), 0xe413}, // photo_library
        {QStringLiteral("pin"), 0xf10d}, // push_pin
        {QStringLiteral("pin.fill"), 0xf10d}, // push_pin
        {QStringLiteral("pin.slash.fill"), 0xe0c7}, // location_off
        {QStringLiteral("play.circle"), 0xe039}, // play_circle_outline
        {QStringLiteral("play.rectangle.fill"), 0xf06a}, // smart_display
        {QStringLiteral("plus"), 0xe145}, // add
        {QStringLiteral("plus.app"), 0xe146}, // add_box
        {QStringLiteral("plus.circle.fill"), 0xe147}, // add_circle
        {QStringLiteral("plus.rectangle.on.rectangle"), 0xe02e}, // library_add
        {QStringLiteral("power"), 0xe8ac}, // power_settings_new
        {QStringLiteral("power.circle.fill"), 0xe8ac}, // power_settings_new
        {QStringLiteral("powerplug.fill"), 0xe63c}, // power
        {QStringLiteral("puzzlepiece.extension"), 0xe87b}, // extension
        {QStringLiteral("puzzlepiece.extension.fill"), 0xe87b}, // extension
        {QStringLiteral("questionmark.circle"), 0xe8fd}, // help_outline
        {QStringLiteral("questionmark.circle.fill"), 0xe887}, // help
        {QStringLiteral("record.circle"), 0xe837}, // radio_button_checked
        {QStringLiteral("rectangle.3.group.fill"), 0xe8f1}, // view_quilt
        {QStringLiteral("rectangle.bottomhalf.inset.filled"), 0xe229}, // border_bottom
        {QStringLiteral("rectangle.center.inset.filled"), 0xe3dc}, // filter_center_focus
        {QStringLiteral("rectangle.compress.vertical"), 0xe94d}, // compress
        {QStringLiteral("rectangle.expand.vertical"), 0xe94f}, // expand
        {QStringLiteral("rectangle.inset.filled"), 0xe5d0}, // fullscreen
        {QStringLiteral("rectangle.lefthalf.filled"), 0xe22e}, // border_left
        {QStringLiteral("rectangle.lefthalf.inset.filled"), 0xe22e}, // border_left
        {QStringLiteral("rectangle.on.rectangle"), 0xe3e0}, // filter_none
        {QStringLiteral("rectangle.on.rectangle.angled"), 0xe661}, // auto_awesome_motion
        {QStringLiteral("rectangle.righthalf.filled"), 0xe230}, // border_right
        {QStringLiteral("rectangle.righthalf.inset.filled"), 0xe230}, // border_right
        {QStringLiteral("rectangle.split.2x2"), 0xe9b0}, // grid_view
        {QStringLiteral("rectangle.split.2x2.fill"), 0xe9b0}, // grid_view
        {QStringLiteral("rectangle.stack.badge.minus"), 0xe53c}, // layers_clear
        {QStringLiteral("rectangle.stack.fill"), 0xea14}, // dynamic_feed
        {QStringLiteral("rectangle.tophalf.inset.filled"), 0xe232}, // border_top
        {QStringLiteral("safari.fill"), 0xe87a}, // explore
        {QStringLiteral("scissors"), 0xe14e}, // content_cut
        {QStringLiteral("shield.lefthalf.filled"), 0xe9e0}, // shield
        {QStringLiteral("shippingbox"), 0xe179}, // inventory
        {QStringLiteral("shippingbox.and.arrow.backward.fill"), 0xe169}, // unarchive
        {QStringLiteral("shippingbox.fill"), 0xe179}, // inventory
        {QStringLiteral("sidebar.right"), 0xf114}, // view_sidebar
        {QStringLiteral("slider.horizontal.3"), 0xe429}, // tune
        {QStringLiteral("sparkles"), 0xe65f}, // auto_awesome
        {QStringLiteral("speaker.fill"), 0xe04e}, // volume_mute
        {QStringLiteral("speaker.slash.fill"), 0xe04f}, // volume_off
        {QStringLiteral("speaker.wave.1.fill"), 0xe04d}, // volume_down
        {QStringLiteral("speaker.wave.2.fill"), 0xe050}, // volume_up
        {QStringLiteral("speaker.wave.3.fill"), 0xe050}, // volume_up
        {QStringLiteral("speedometer"), 0xe9e4}, // speed
        {QStringLiteral("square"), 0xe835}, // check_box_outline_blank
        {QStringLiteral("square.and.arrow.up"), 0xe6b8}, // ios_share
        {QStringLiteral("square.and.arrow.up.fill"), 0xe6b8}, // ios_share
        {QStringLiteral("square.fill"), 0xeb36}, // square
        {QStringLiteral("square.grid.2x2.fill"), 0xe9b0}, // grid_view
        {QStringLiteral("square.on.square"), 0xe3e0}, // filter_none
        {QStringLiteral("square.on.square.fill"), 0xe173}, // file_copy
        {QStringLiteral("square.split.2x2"), 0xe9b0}, // grid_view
        {QStringLiteral("square.stack.3d.up"), 0xe53b}, // layers
        {QStringLiteral("square.stack.3d.up.fill"), 0xe53b}, // layers
        {QStringLiteral("stop.fill"), 0xe047}, // stop
        {QStringLiteral("sun.max.fill"), 0xe518}, // light_mode
        {QStringLiteral("sun.max.trianglebadge.exclamationmark"), 0xe1ac}, // brightness_high
        {QStringLiteral("switch.2"), 0xe9f6}, // toggle_on
        {QStringLiteral("terminal.fill"), 0xeb8e}, // terminal
        {QStringLiteral("text.alignleft"), 0xe236}, // format_align_left
        {QStringLiteral("text.append"), 0xe261}, // short_text
        {QStringLiteral("text.below.photo"), 0xe048}, // subtitles
        {QStringLiteral("text.bubble.fill"), 0xe0d8}, // textsms
        {QStringLiteral("text.cursor"), 0xe262}, // text_fields
        {QStringLiteral("text.viewfinder"), 0xe5fa}, // document_scanner
        {QStringLiteral("textformat"), 0xe165}, // text_format
        {QStringLiteral("textformat.abc"), 0xeb94}, // abc
        {QStringLiteral("textformat.size.larger"), 0xeae2}, // text_increase
        {QStringLiteral("textformat.size.smaller"), 0xeadd}, // text_decrease
        {QStringLiteral("thermometer.high"), 0xe1ff}, // device_thermostat
        {QStringLiteral("thermometer.medium"), 0xf076}, // thermostat
        {QStringLiteral("timer"), 0xe425}, // timer
        {QStringLiteral("tortoise.fill"), 0xe068}, // slow_motion_video
        {QStringLiteral("trash"), 0xe92e}, // delete_outline
        {QStringLiteral("trash.fill"), 0xe872}, // delete
        {QStringLiteral("trash.slash.fill"), 0xe92b}, // delete_forever
        {QStringLiteral("tray"), 0xe156}, // inbox
        {QStringLiteral("tray.and.arrow.down.fill"), 0xe168}, // move_to_inbox
        {QStringLiteral("tray.full.fill"), 0xe97f}, // all_inbox
        {QStringLiteral("tv"), 0xe333}, // tv
        {QStringLiteral("wand.and.stars"), 0xe663}, // auto_fix_high
        {QStringLiteral("waveform"), 0xe1b8}, // graphic_eq
        {QStringLiteral("waveform.path"), 0xe1b8}, // graphic_eq
        {QStringLiteral("wifi"), 0xe63e}, // wifi
        {QStringLiteral("wifi.slash"), 0xe648}, // wifi_off
        {QStringLiteral("xmark"), 0xe5cd}, // close
        {QStringLiteral("xmark.bin.fill"), 0xe92b}, // delete_forever
        {QStringLiteral("xmark.circle.fill"), 0xe5c9}, // cancel
        {QStringLiteral("xmark.octagon.fill"), 0xe99a}, // dangerous
        {QStringLiteral("xmark.rectangle.fill"), 0xf230}, // disabled_by_default
        {QStringLiteral("xmark.seal"), 0xf012}, // gpp_bad
    };
    // The reference stays valid until the program ends, so callers can hold iterators into the
    // table without copying it.
    return t;
}

// How much each weight thickens a glyph's outline, as a share of its size.
double strokeShare(QFont::Weight weight)
{
    // Tested from the heaviest weight down, so the first match is the highest step reached and the
    // order of the tests matters. A weight between two steps takes the lower one: 650 lies between
    // DemiBold (600) and Bold (700) and gets 0.036. At size 20, Bold gives a stroke of 0.05 * 20 =
    // 1 point, half of it outside the glyph's edge.
    if (weight >= QFont::Black)
        return 0.075;
    if (weight >= QFont::ExtraBold)
        return 0.062;
    if (weight >= QFont::Bold)
        return 0.05;
    if (weight >= QFont::DemiBold)
        return 0.036;
    if (weight >= QFont::Medium)
        return 0.02;
    // Normal and the lighter weights all end here. A stroke can only add to a glyph, so a light
    // symbol looks the same as a normal one.
    return 0;
}

} // namespace

// Finds the name under which Qt knows the icon font, loading the font from disk if it can.
// QFontDatabase needs the application object, so the first call has to come after that has been
// created.
QString SFSymbol::fontFamily()
{
    // The lambda runs once and its result is kept, fallback included. A font file installed while
    // the program runs is therefore not picked up until the next start.
    static const QString family = [] {
        const QStringList candidates = {QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"),
                                        QStringLiteral("/usr/share/fonts/opentype/material-design-icons-iconfont/MaterialIcons-Regular.otf")};
        // Tried in order, and the first file that yields a family ends the search, so the TrueType
        // file is preferred over the OpenType one when both are present.
        for (const QString& path : candidates) {
            const int id = QFontDatabase::addApplicationFont(path);
            // addApplicationFont returns -1 when the file is missing or can't be read as a font;
            // the loop then goes on to the next path.
            if (id >= 0) {
                // The family name is read from the loaded font and not assumed, because a QFont
                // finds its font by that name.
                const QStringList families = QFontDatabase::applicationFontFamilies(id);
                if (!families.isEmpty())
                    return families.first();
            }
        }
        // Neither path worked, so this relies on a font of that name being installed elsewhere on
        // the system. If there is none, Qt substitutes another font, which may have no picture for
        // these codes.
        return QStringLiteral("Material Icons");
    }();
    return family;
}

// Returns the one-character text to draw in the icon font, or a null string for a name the table
// lacks. draw relies on that empty result to skip unknown symbols.
QString SFSymbol::glyph(const QString& name)
{
    auto it = table().constFind(name);
    if (it == table().constEnd())
        return {};
    // The length of 1 is required: the pointer leads to a single value inside the hash with no
    // terminating zero after it, so without a length the conversion would read on past it.
    return QString::fromUcs4(&*it, 1);
}

// Asks the same table as glyph, so it is true exactly for the names that glyph can turn into text.
// It says nothing about whether the font has been found.
bool SFSymbol::isKnown(const QString& name) { return table().contains(name); }

// A hash keeps no order, so the names come in an arbitrary sequence; sort them before showing them
// or comparing lists.
QStringList SFSymbol::knownNames() { return table().keys(); }

// Paints the symbol centred in the rectangle, as a path instead of text, so that it can take
// fractional sizes and be thickened by a stroke. Both early returns come before the painter is
// touched, so an unknown name or an empty rectangle leaves it as it was.
void SFSymbol::draw(QPainter& p, const QString& name, const QRectF& rect, const QColor& color, QFont::Weight weight)
{
    const QString g = glyph(name);
    if (g.isEmpty())
        return;
    // The shorter side sets the size, so the symbol keeps its proportions: a rectangle of 40 by 20
    // gives a symbol of 20 with 10 free on the left and right.
    const double size = std::min(rect.width(), rect.height());
    if (size <= 0)
        return;
    QFont f(fontFamily());
    // Pixel sizes are whole numbers and must be above zero, so the font takes the nearest one and
    // the scale below makes up the difference. Size 12.6 uses a 13-pixel font scaled by about
    // 0.97; size 0.3 uses 1 pixel scaled by 0.3.
    f.setPixelSize(std::max(1, int(std::lround(size))));
    // Hinting would bend the outline to fit the pixel grid at the font's own size, and that
    // distortion would remain once the path is scaled and moved.
    f.setHintingPreference(QFont::PreferNoHinting);
    const double scale = size / f.pixelSize();
    QPainterPath path;
    // The origin is the left end of the baseline, so most of the glyph has negative y values here
    // and has to be moved down into the square afterwards.
    path.addText(0, 0, f, g);
    // The glyphs are drawn on a square em box from the baseline up.
    const QFontMetricsF fm(f);
    // Each call on a QTransform acts before the ones already made, so the steps apply to the path
    // in reverse: first the shift down from the baseline, then the scaling, last the move to the
    // centred square. Reordering the calls would scale the position as well.
    QTransform t;
    t.translate(rect.center().x() - size / 2, rect.center().y() - size / 2);
    t.scale(scale, scale);
    // Gives the baseline's distance from the top of the square, in unscaled font pixels. The line
    // height may differ from the pixel size, and half of the difference is taken off to centre it.
    // With pixel size 24, ascent 24 and descent 4, the line is 28 high, so the baseline lies at 24
    // - 2 = 22.
    t.translate(0, fm.ascent() - (fm.ascent() + fm.descent() - f.pixelSize()) / 2);
    // The path is mapped instead of the painter, so the stroke width below is in the caller's
    // units and isn't scaled a second time.
    path = t.map(path);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Proportional to the size, so a weight looks equally heavy at small and large sizes: DemiBold
    // gives 0.36 at size 10 and 1.44 at size 40.
    const double stroke = strokeShare(weight) * size;
    if (stroke > 0)
        p.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    else
        p.setPen(Qt::NoPen);
    p.setBrush(color);
    // The inner half of a stroke lies over the fill. With an opaque colour that can't be seen, but
    // at half opacity the overlap would be painted twice and reach 75 percent, showing a darker
    // rim inside the edge. Uniting the two shapes first means each point is covered once.
    if (color.alpha() < 255 && stroke > 0) {
        // A translucent symbol is filled once, outline and all.
        QPainterPathStroker stroker;
        // Width, joins and caps repeat those of the pen above, so a symbol keeps the same
        // silhouette when its colour turns translucent. Change them in both places.
        stroker.setWidth(stroke);
        stroker.setJoinStyle(Qt::RoundJoin);
        stroker.setCapStyle(Qt::RoundCap);
        // The stroke is now part of the shape; leaving the pen on would thicken the symbol again
        // and bring back the overlap.
        p.setPen(Qt::NoPen);
        p.drawPath(stroker.createStroke(path).united(path));
    } else {
        // One call does both jobs: the brush fills the glyph and the pen, if there is one, widens
        // it by half the stroke on each side.
        p.drawPath(path);
    }
    p.restore();
}

// Renders the symbol into a transparent square image. The size is in logical points and the scale
// says how many device pixels make up one point.
QPixmap SFSymbol::pixmap(const QString& name, int size, const QColor& color, double scale, QFont::Weight weight)
{
    // The product is cut down to whole pixels: size 16 at scale 2 gives 32, while size 15 at scale
    // 1.5 gives 22.5 and so 22.
    QPixmap pm(int(size * scale), int(size * scale));
    // Set before the painter is opened, so that drawing uses logical points. The rectangle passed
    // to draw is therefore the plain size, not the size times the scale.
    pm.setDevicePixelRatio(scale);
    // A new pixmap's content is undefined, so it has to be cleared before a symbol that covers
    // only part of it is drawn.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    draw(p, name, QRectF(0, 0, size, size), color, weight);
    return pm;
}

QIcon SFSymbol::icon(const QString& name, int size, const QColor& color)
{
    QIcon icon;
    // Both images stand for the same logical size: a 16-point icon gets one of 16 and one of 32
    // pixels. QIcon can then choose the sharper one on a high-density screen.
    icon.addPixmap(pixmap(name, size, color, 1.0));
    icon.addPixmap(pixmap(name, size, color, 2.0));
    return icon;
}

// Sets up a widget that shows one symbol at a fixed size. It lets the mouse through, so clicks on
// the symbol reach the widget it lies on.
KivSymbolView::KivSymbolView(const QString& name, double pointSize, QFont::Weight weight, QWidget* parent)
    : QWidget(parent), m_name(name), m_pointSize(pointSize), m_weight(weight)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Rounded up so that a fractional symbol isn't cut off: 12.5 points get a widget of 13 by 13.
    const int side = int(std::ceil(pointSize));
    setFixedSize(side, side);
}

void KivSymbolView::setName(const QString& name)
{
    // An unchanged name needs no repaint. A different one doesn't alter the layout either, because
    // the size depends on the point size alone.
    if (name == m_name)
        return;
    m_name = name;
    update();
}

void KivSymbolView::setColor(const QColor& color)
{
    m_color = color;
    update();
}

// An invalid colour means that none is set, and the palette's text colour is used instead. It is
// looked up at each paint, so it follows palette changes, and passing QColor() to setColor brings
// it back.
QColor KivSymbolView::color() const { return m_color.isValid() ? m_color : palette().color(QPalette::WindowText); }

QSize KivSymbolView::sizeHint() const
{
    // Rounds the same way as the constructor; the two must agree, or layouts would be told a size
    // other than the fixed one.
    const int side = int(std::ceil(m_pointSize));
    return {side, side};
}

void KivSymbolView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Uses the exact point size, not the widget's rounded one, so at 12.5 points half a point
    // stays free on the right and at the bottom. An unknown name leaves the widget blank, but it
    // keeps its space.
    SFSymbol::draw(p, m_name, QRectF(0, 0, m_pointSize, m_pointSize), color(), m_weight);
}

} // namespace quavelin
