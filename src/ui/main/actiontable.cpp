/*
 * Builds the fixed table of the main window's commands and turns each entry into a QAction.
 * buildDefs lists the commands in menu order, then inserts the sixteen reopen commands after the
 * file commands, and the nine user and ten script replacements after ActionSlashSpace.
 * MainActionDefs builds that list once and keeps it for the life of the process. TMainActions
 * makes one disabled action per definition, indexes it by name, and routes its triggered signal
 * through a handler map keyed by that name. An action becomes enabled only once Bind or
 * EnableToggle is called for it. Help context and category travel on each action as dynamic
 * properties.
 */
#include "ui/main/actiontable.h"

#include "platform/exceptions.h"
#include "ui/main/icons.h"
#include "ui/main/objecttag.h"

#include <QAction>
#include <QVariant>

namespace {

// Categories of the action list.
#define CAT_FILE "[ファイル]"
// A sub-category is its parent category's text followed by "-" and the child's text; the
// constructor copies the category string onto each action as its "Category" property.
#define CAT_REOPEN "[ファイル]-[開き直す]"
#define CAT_EDIT "[編集]"
#define CAT_SEARCH "[検索]"
#define CAT_VIEW "[表示]"
#define CAT_CONV "[変換]"
#define CAT_CHARS "[変換]-[文字種変換]"
#define CAT_REPLACE "[変換]-[よく使う置換]"
#define CAT_SCRIPT "[変換]-[スクリプト置換]"
#define CAT_OPTION "[オプション]"
#define CAT_HELP "[ヘルプ]"
#define CAT_TAB "Popup タブ"
#define CAT_CELL "Popup セル"
#define CAT_PICTURE "Popup アートワーク"
#define CAT_TREE "ファイル-ツリー"

// Positions matter here: the reopen insertion uses a fixed index, and the replacement insertion
// searches by name, so moving rows in the literal list changes where the run-time commands land.
QList<TActionDef> buildDefs()
{
    // Empty strings for shortcut, secondary and icon mean none, because the constructor tests only
    // their first character. The tag becomes the action's tag; ActionFindNext and ActionFindPrev
    // carry +1 and -1, the direction override that the find dialog's ButtonFindClick takes.
    QList<TActionDef> d = {
        // name, category, caption, hint, shortcut, secondary, icon, help, checkable, tag
        {"ActionOpenFolder", CAT_FILE, "フォルダーを開く(&F)...", "階層下も含めてフォルダーを開く...", "", "", "folder-open", 2110, false, 0},
        {"ActionOpenFiles", CAT_FILE, "ファイルを開く(&O)...", "ファイルを開く...", "", "", "document-open", 2120, false, 0},
        {"ActionSave", CAT_FILE, "変更を保存する(&S)", "すべての変更ファイルを保存する", "Ctrl+S", "", "document-save", 2150, false, 0},
        {"ActionSaveSelected", CAT_FILE, "表の選択ファイルのみ保存(&S)", "表の選択ファイルのみ保存する", "", "", "document-save-as", 2150, false, 0},
        {"ActionReLoad", CAT_FILE, "ファイル/フォルダ再読み込み(&R)", "ファイル/フォルダ再読み込み", "", "", "view-refresh", 2160, false, 0},
        {"ActionClose", CAT_FILE, "選択ツリー下のファイル/フォルダを閉じる(&C)", "選択ツリー下のファイル/フォルダを閉じる", "", "", "document-close", 2170, false, 0},
        {"ActionDeleteFile", CAT_FILE, "選択ファイルを削除する(&R)", "選択ファイルをごみ箱へ移動する", "", "", "edit-delete", 2180, false, 0},
        {"ActionCopyFullpath", CAT_FILE, "フルパス名をコピー(&F)", "フルパス名をクリップボードにコピー", "", "", "edit-copy-path", 2180, false, 0},
        {"ActionPlay", CAT_FILE, "関連付けされたプレーヤで再生(&P)", "関連付けされたプレーヤで再生(+修飾キーで別アプリの起動も可能)", "", "", "media-playback-start", 1150, false, 0},
        {"ActionEditModified", CAT_FILE, "変更されたファイルのみ抽出(&M)", "変更されたファイルのみ抽出", "", "", "document-edit", 2140, true, 0},
        {"ActionExit", CAT_FILE, "終了(&X)", "終了", "", "", "application-exit", 2190, false, 0},
        {"ActionDelHistoryDeadlink", CAT_REOPEN, "リンク切れのローカルフォルダ履歴を削除(&D)", "リンク切れのローカルフォルダ履歴を削除する（ネットワーク上のフォルダは除く）", "", "", "edit-clear-history", 2130, false, 0},
        {"ActionDelHistoryAll", CAT_REOPEN, "すべてのフォルダ履歴を削除(&C)", "すべてのフォルダ履歴を削除する", "", "", "edit-clear-list", 2130, false, 0},
        {"ActionUndo", CAT_EDIT, "元に戻す(&U)", "元に戻す", "Ctrl+Z", "", "edit-undo", 2210, false, 0},
        {"ActionRedo", CAT_EDIT, "やり直し(&R)", "やり直し", "Ctrl+Y", "Shift+Ctrl+Z", "edit-redo", 2220, false, 0},
        {"ActionCut", CAT_EDIT, "切り取り(&T)", "クリップボードへ切り取り", "Ctrl+X", "", "edit-cut", 2230, false, 0},
        {"ActionCopy", CAT_EDIT, "コピー(&C)", "クリップボードへコピー", "Ctrl+C", "", "edit-copy", 2240, false, 0},
        {"ActionCopyWithFixed", CAT_EDIT, "コピー(タイトル行含む &F)", "クリップボードへコピー(1行目タイトル行を含む)", "Ctrl+Alt+C", "", "edit-copy", 2250, false, 0},
        {"ActionPaste", CAT_EDIT, "貼り付け(&P)", "クリップボードから貼り付け", "Ctrl+V", "", "edit-paste", 2260, false, 0},
        {"ActionSelectAll", CAT_EDIT, "すべて選択(&A)", "すべて選択", "Ctrl+A", "", "edit-select-all", 2270, false, 0},
        {"ActionSelectAlbum", CAT_EDIT, "アルバムの曲をすべて選択(&B)", "カーソル位置前後で同一アルバムの曲をすべて選択する", "Ctrl+Alt+A", "", "edit-select", 2275, false, 0},
        {"ActionFill", CAT_EDIT, "下方向にコピー(&D)", "下方向にコピー(トラック番号、作成日時などは同一アルバム内で自動インクリメント)", "Ctrl+D", "", "go-bottom", 2280, false, 0},
        {"ActionEditCancel", CAT_EDIT, "選択ファイルの変更取り消し(&C)", "選択ファイルの変更取り消し(再ロード)", "", "", "document-revert", 2290, false, 0},
        {"ActionFind", CAT_SEARCH, "検索(&F)...", "検索", "Ctrl+F", "", "edit-find", 2310, false, 0},
        {"ActionReplace", CAT_SEARCH, "置換(&R)...", "置換", "Ctrl+R", "Ctrl+H", "edit-find-replace", 2320, false, 1},
        {"ActionFindNext", CAT_SEARCH, "次を検索(&N)", "次を検索", "F3", "", "go-down-search", 0, false, 1},
        {"ActionFindPrev", CAT_SEARCH, "前を検索(&P)", "前を検索", "Shift+F3", "", "go-up-search", 0, false, -1},
        {"ActionShowPicture", CAT_VIEW, "アートワークの表示(&G)", "アートワークの表示On/Off", "Ctrl+G", "", "view-preview", 2410, true, 0},
        {"ActionShowInfo", CAT_VIEW, "ファイル情報の表示(&I)", "ファイル情報の表示On/Off", "", "", "documentinfo", 2410, true, 0},
        {"ActionShowHeader", CAT_VIEW, "絞り込みリストの表示(&S)", "絞り込みリストの表示On/Off", "", "", "view-filter", 2420, true, 0},
        {"ActionTagSelect", CAT_VIEW, "表示オプション(&O)...", "表示するフレームを選択する", "Ctrl+J", "", "view-list-details", 2430, false, 0},
        {"ActionRepaint", CAT_VIEW, "編集テーブルを再表示(&R)", "編集テーブルを再表示", "", "", "view-refresh", 2440, false, 0},
        {"ActionAutoRowHeight", CAT_VIEW, "行の高さを自動調整(&H)", "セル内改行のある行の高さを自動調整する", "", "", "", 2440, true, 0},
        {"ActionAutoColSize", CAT_VIEW, "列の自動サイズ調整(&W)", "選択列の幅をデータに合わせる", "", "", "", 2440, false, 0},
        {"ActionAutoColSizeAll", CAT_VIEW, "すべての列の自動サイズ調整(&A)", "すべての列の幅をデータに合わせる", "", "", "", 2440, false, 1},
        {"ActionAutoExistCols", CAT_VIEW, "データが存在するフレームのみ列表示(&E)", "選択ファイル(複数可)の中にデータが存在するフレームのみ列表示する", "", "", "", 2440, false, 0},
        {"ActionDeleteCol", CAT_VIEW, "この列を表示しない(&H)", "選択列を表示しない", "", "", "view-hidden", 2440, false, 0},
        {"ActionShowDetail", CAT_VIEW, "タグ、ファイル情報の詳細を表示(&D)", "タグ、ファイル情報の詳細を表示(Read Only)", "", "", "document-properties", 2450, false, 0},
        {"ActionFonuSizeUp", CAT_VIEW, "編集テーブルのフォントを大きく(&U)", "編集テーブルのフォントを大きく", "", "", "format-font-size-more", 2660, false, 0},
        {"ActionFonuSizeDown", CAT_VIEW, "編集テーブルのフォントを小さく(&D)", "編集テーブルのフォントを小さく", "", "", "format-font-size-less", 2660, false, 0},
        {"ActionFont", CAT_VIEW, "編集テーブルのフォント(&T)...", "編集テーブルのフォントを選択する", "", "", "preferences-desktop-font", 2660, false, 0},
        {"ActionTreeFont", CAT_VIEW, "ツリーのフォント(&R)...", "フォルダツリー、絞り込みリストのフォントを選択する", "", "", "preferences-desktop-font", 2660, false, 0},
        {"ActionTRCKXX", CAT_CONV, "トラック番号形式 xx に(&N)", "表全体のトラック番号形式 xx に", "", "", "", 2520, false, 0},
        {"ActionTRCKslashXX", CAT_CONV, "トラック番号形式 xx/xx に(&S)", "表全体のトラック番号形式 xx/総数 に", "", "", "", 2520, false, 1},
        {"ActionTRCKthru", CAT_CONV, "複数枚アルバムも通し番号(&D)", "ダブルアルバムなどで2枚目以降のトラック番号を通し番号にする", "", "", "", 2520, true, 0},
        {"ActionTRCKautoXX", CAT_CONV, "桁数を自動設定(&A)", "未チェックの場合は桁を揃える(先頭を0で埋める) ID3 only", "", "", "", 2520, true, 0},
        {"ActionGenreStr", CAT_CONV, "ジャンル形式 文字列 に(&S)", "(選択範囲または表全体の)ジャンル形式を文字列に変更する", "", "", "", 2530, false, 0},
        {"ActionGenreNum", CAT_CONV, "ジャンル形式 (xx) に(&N)", "(選択範囲または表全体の)ジャンル形式を(ID1番号) に変更する", "", "", "", 2530, false, 1},
        {"ActionMTime", CAT_CONV, "更新日時を連番に(&M)", "更新日時を連番にする", "", "", "", 2540, false, 0},
        {"ActionCTime", CAT_CONV, "作成日時を連番に(&C)", "作成日時を連番にする", "", "", "", 2540, false, 1},
        {"ActionFromFilename", CAT_CONV, "ファイル名 → タグ情報(&T)...", "ファイル名からタグ情報に変換...", "", "", "", 2510, false, 0},
        {"ActionToFilename", CAT_CONV, "タグ情報 → ファイル名(&F)...", "タグ情報からファイル名に変換...", "", "", "edit-rename", 2510, false, 0},
        {"ActionToDirName", CAT_CONV, "タグ情報 → フォルダ名(&D)...", "タグ情報からフォルダ名に変換...", "", "", "folder", 2510, false, 0},
        {"ActionUserConvert", CAT_CONV, "ユーザ定義の変換(&U)...", "ユーザ定義のタグ情報変換...", "", "", "", 2510, false, 0},
        {"ActionID3v2Conv", CAT_CONV, "&ID3v2(Version, Encoding)の変更...", "ID3v2(Version, Encoding)の変更ダイアログを開く", "", "", "", 2580, false, 0},
        {"ActionDayStr", CAT_REPLACE, "日付文字列の書式を YYYY-MM-DD に変換(&F)", "日付文字列の書式を YYYY-MM-DD に変換(&F)", "", "", "", 0, false, 0},
        {"ActionToUpper", CAT_CHARS, "すべて大文字に(&U)", "半角アルファベットをすべて大文字に変換する", "", "", "format-text-uppercase", 2550, false, 0},
        {"ActionToLower", CAT_CHARS, "すべて小文字に(&L)", "半角アルファベットをすべて小文字に変換する", "", "", "format-text-lowercase", 2550, false, 0},
        {"ActionToUpperFirst", CAT_CHARS, "単語の先頭だけ大文字に(&F)", "単語の先頭だけ大文字に変換する（例外単語はオプションで設定）", "", "", "format-text-capitalize", 2550, false, 0},
        {"ActionToZen", CAT_CHARS, "すべて全角に(&Z)", "すべて全角に変換する", "", "", "", 2550, false, 0},
        {"ActionToHan", CAT_CHARS, "すべて半角に(&H)", "すべて半角に変換する", "", "", "", 2550, false, 0},
        {"ActionToHanABC", CAT_CHARS, "カナ以外を半角に(&A)", "カナ以外を半角に変換する(日本語のみ)", "", "", "", 2550, false, 0},
        {"ActionToZenKata", CAT_CHARS, "半角カナのみ全角に(&K)", "半角カナのみ全角に変換する(日本語のみ)", "", "", "", 2550, false, 0},
        {"ActionToKata", CAT_CHARS, "ひらがなをカタカナに(&T)", "ひらがなをカタカナにに変換する", "", "", "", 0, false, 0},
        {"ActionToHira", CAT_CHARS, "カタカナをひらがなに(&R)", "カタカナをひらがなにに変換する", "", "", "", 0, false, 0},
        {"ActionSwapprefix", CAT_REPLACE, "接頭辞となる\"A\"と\"The\"を末尾に移動(&M)", "接頭辞となる\"A\"と\"The\"を末尾に移動", "", "", "", 2560, false, 0},
        {"ActionStripprefix", CAT_REPLACE, "接頭辞となる\"A\"と\"The\"を削除(&D)", "接頭辞となる\"A\"と\"The\"を削除", "", "", "", 2560, false, 0},
        {"ActionDeleteKakko", CAT_REPLACE, "行頭、行末の括弧（）を削除(&K)", "行頭、行末の括弧（）を削除", "", "", "", 2560, false, 0},
        {"ActionSlashSpace", CAT_REPLACE, "「/」(スラッシュ)の前後に空白を追加する(&S)", "「/」(スラッシュ)の前後に空白を追加する", "", "", "", 2560, false, 0},
        {"ActionOption", CAT_OPTION, "オプション(&O)...", "オプションダイアログを開く", "", "", "configure", 2610, false, 0},
        {"ActionExtractInfo", CAT_OPTION, "絞り込み項目を各タブ毎に記憶する(&N)", "絞り込み項目を各タブ毎に記憶する", "", "", "", 2610, true, 0},
        {"ActionSortInfo", CAT_OPTION, "ソート条件を各タブ毎に記憶する(&S)", "ソート条件を各タブ毎に記憶する", "", "", "", 2610, true, 0},
        {"ActionToolbarCustomize", CAT_OPTION, "ツールバーのカスタマイズ(&C)...", "ツールバーのカスタマイズ", "", "", "configure-toolbars", 2620, false, 0},
        {"ActionInitialActionBars", CAT_OPTION, "ツールバーを初期状態に戻す(&R)", "ツールバーを初期状態に戻す", "Ctrl+Alt+R", "", "", 2630, false, 0},
        {"ActionShotCut", CAT_OPTION, "ショートカット キー定義(&S)...", "ショートカット キー定義", "", "", "configure-shortcuts", 2640, false, 0},
        {"ActionTagMap", CAT_OPTION, "タグ・マッピング(&M)...", "フレームとFLAC、MP4、CueSheetの対応を編集する", "", "", "", 2650, false, 0},
        {"ActionHelp", CAT_HELP, "ヘルプ(&H)", "ヘルプの目次を開く", "", "", "help-contents", 2710, false, 0},
        {"ActionWebHelp", CAT_HELP, "Webオンラインヘルプ(&W)", "Webオンラインヘルプを開く", "", "", "internet-web-browser", 0, false, 0},
        {"ActionGoWeb", CAT_HELP, "Orvandelle ホームページ(&G)", "Orvandelle ホームページを開く", "", "", "go-home", 2720, false, 0},
        {"ActionCheckUpdate", CAT_HELP, "アップデートを確認(&U)", "新しいバージョンを確認する", "", "", "system-software-update", 2730, false, 0},
        {"ActionAbout", CAT_HELP, "バージョン情報(&A)...", "バージョン情報", "", "", "help-about", 2740, false, 0},
        {"ActionInsertTab", CAT_TAB, "タブ挿入(前に)(&I)", "タブ挿入(前に)", "", "", "tab-new", 1300, false, 0},
        {"ActionAddTabAfter", CAT_TAB, "タブ追加(後に)(&A)", "タブ追加(後に)", "Ctrl+T", "", "tab-new", 1300, false, 1},
        {"ActionDeleteTab", CAT_TAB, "タブ削除(&D)", "タブ削除", "", "", "tab-close", 1300, false, 0},
        {"ActionRenameTab", CAT_TAB, "タブ名称の変更(&R)", "タブ名称の変更", "", "", "edit-rename", 1300, false, 0},
        {"ActionTabMoveLeft", CAT_TAB, "タブ 前に移動(&F)", "タブ 前に移動", "Shift+Ctrl+Left", "", "go-previous", 1300, false, -1},
        {"ActionTabMoveRight", CAT_TAB, "タブ 後に移動(&B)", "タブ 後に移動", "Shift+Ctrl+Right", "", "go-next", 1300, false, 1},
        {"ActionEditCell", CAT_CELL, "セルの値を編集する(&E)", "セルの値を編集する", "Ctrl+E", "", "document-edit", 2200, false, 0},
        {"ActionGoWWW", CAT_CELL, "関連付けされたブラウザで開く(&W)", "セルの値をWebアドレスとしてブラウザで開く", "Alt+W", "", "internet-web-browser", 2200, false, 0},
        {"ActionPicOpen", CAT_PICTURE, "画像ファイルから開く(&O)...", "ファイルから埋め込み画像を追加する", "", "", "insert-image", 1500, false, 0},
        {"ActionPicSaveAs", CAT_PICTURE, "画像をファイルに保存(&S)...", "画像をファイルに保存（複数ファイルが選択されているときは、すべての画像を保存）", "", "", "document-save-as", 1500, false, 0},
        {"ActionPicCopy", CAT_PICTURE, "画像をコピー(&C)", "画像をクリップボードへコピーする", "", "", "edit-copy", 1500, false, 0},
        {"ActionPicPaste", CAT_PICTURE, "画像を貼り付け(&V)", "画像をクリップボードから貼り付ける", "", "", "edit-paste", 1500, false, 0},
        {"ActionPicModify", CAT_PICTURE, "画像のトリミング、圧縮率変更など(&M)...", "画像のタイプ、圧縮率変更、トリミング処理を行うダイアログを開く", "", "", "transform-crop", 1500, false, 0},
        {"ActionPicDelete", CAT_PICTURE, "画像をひとつ削除(&D)", "現在の画像をひとつ削除", "", "", "edit-delete", 1500, false, 0},
        {"ActionPicDeleteAll", CAT_PICTURE, "すべての画像を削除(&A)", "選択範囲内のファイルのすべての画像を削除", "", "", "edit-clear-all", 1500, false, 0},
        {"ActionPicFwd", CAT_PICTURE, "画像を前に移動(&F)", "画像のファイル内での順番をひとつ前に移動", "", "", "go-up", 1500, false, -1},
        {"ActionPicBwd", CAT_PICTURE, "画像を後に移動(&B)", "画像のファイル内での順番をひとつ後に移動", "", "", "go-down", 1500, false, 1},
        {"ActionViewBack", CAT_TREE, "編集テーブル表示を戻す", "編集テーブル表示を戻す", "Alt+Left", "", "go-previous", 1120, false, 0},
        {"ActionViewFwd", CAT_TREE, "編集テーブル表示を進める", "編集テーブル表示を進める", "Alt+Right", "", "go-next", 1120, false, 0},
        {"ActionTreeFwd", CAT_TREE, "フォルダをひとつ上へ(&U)", "ツリーの並びをひとつ上へ移動する", "", "", "go-up", 1110, false, -1},
        {"ActionTreeBwd", CAT_TREE, "フォルダをひとつ下へ(&D)", "ツリーの並びをひとつ下へ移動する", "", "", "go-down", 1110, false, 1},
        {"ActionTreeCollapse", CAT_TREE, "すべてのツリーを折りたたむ(&C)", "すべてのツリーを折りたたむ", "", "", "collapse-all", 1110, false, 0},
        {"ActionTreeExpand", CAT_TREE, "すべてのツリーを展開する(&E)", "すべてのツリーを展開する", "", "", "expand-all", 1110, false, 0},
    };
    // The sixteen reopen commands, the nine user replacements and the ten
    // script replacements: their captions and tags are set at run time.
    static const char* const reopenNames[16] = {
        "ActionReOpen0", "ActionReOpen1", "ActionReOpen2", "ActionReOpen3", "ActionReOpen4", "ActionReOpen5",
        "ActionReOpen6", "ActionReOpen7", "ActionReOpen8", "ActionReOpen9", "ActionReOpenA", "ActionReOpenB",
        "ActionReOpenC", "ActionReOpenD", "ActionReOpenE", "ActionReOpenF"};
    // Indices 0 to 10 are ActionOpenFolder through ActionExit, so the sixteen reopen commands take
    // indices 11 to 26, and the two history-clearing commands move to 27 and 28. Adding or
    // removing a file command above ActionExit would make this index wrong.
    int at = 11;   // after ActionExit: the reopen commands lead their category
    // Incrementing at after each insert keeps the sixteen commands in array order (ActionReOpen0
    // first). The caption is the action's name until it is set at run time.
    for (const char* n : reopenNames)
        d.insert(at++, {n, CAT_REOPEN, n, "フォルダ履歴から開き直す", "", "", "folder", 2130, false, 0});
    static const char* const userNames[9] = {"ActionUserReplace0", "ActionUserReplace1", "ActionUserReplace2",
                                             "ActionUserReplace3", "ActionUserReplace4", "ActionUserReplace5",
                                             "ActionUserReplace6", "ActionUserReplace7", "ActionUserReplace8"};
    static const char* const scriptNames[10] = {
        "ActionScriptReplace0", "ActionScriptReplace1", "ActionScriptReplace2", "ActionScriptReplace3",
        "ActionScriptReplace4", "ActionScriptReplace5", "ActionScriptReplace6", "ActionScriptReplace7",
        "ActionScriptReplace8", "ActionScriptReplace9"};
    // If no row named ActionSlashSpace exists, this stays 0 and the replacements go to the front
    // of the list.
    int afterReplace = 0;
    // The search runs after the reopen insertion, so the index already counts those sixteen rows.
    // ActionSlashSpace is at 68 among the literal rows, 84 after the insertion, so afterReplace
    // becomes 85. The loop scans the whole list, so a later duplicate name would win.
    for (int i = 0; i < d.size(); ++i)
        if (qstrcmp(d[i].Name, "ActionSlashSpace") == 0) afterReplace = i + 1;
    // With afterReplace at 85, the nine user replacements land at 85 to 93 in CAT_REPLACE. Because
    // afterReplace keeps counting, the ten script replacements follow at 94 to 103 under their own
    // CAT_SCRIPT category.
    for (const char* n : userNames) d.insert(afterReplace++, {n, CAT_REPLACE, n, "よく使う置換(ユーザ定義)", "", "", "", 2560, false, 0});
    for (const char* n : scriptNames) d.insert(afterReplace++, {n, CAT_SCRIPT, n, "スクリプト置換(ユーザ定義)", "", "", "", 2570, false, 0});
    // 104 literal rows plus 16, 9 and 10 inserted rows give 139 definitions.
    return d;
}

} // namespace

// The function-local static is built on the first call (initialization is thread-safe since C++11)
// and never modified afterwards. The returned reference, and pointers that FindActionDef hands out
// into it, stay valid until the process ends.
const QList<TActionDef>& MainActionDefs()
{
    static const QList<TActionDef> defs = buildDefs();
    return defs;
}

// A linear search in definition order; the first matching name wins, and an unknown name gives
// null.
const TActionDef* FindActionDef(const QString& name)
{
    for (const TActionDef& d : MainActionDefs())
        if (name == QLatin1String(d.Name)) return &d;
    return nullptr;
}

// owner becomes each QAction's Qt parent, so the actions are deleted with the owner rather than
// with this object.
TMainActions::TMainActions(QObject* owner)
{
    for (const TActionDef& d : MainActionDefs()) {
        auto* a = new QAction(QString::fromUtf8(d.Caption), owner);
        const QString name = QString::fromLatin1(d.Name);
        a->setObjectName(name);
        a->setStatusTip(QString::fromUtf8(d.Hint));
        // When a hint is empty, the tooltip falls back to the caption with its '&' mnemonic
        // markers removed; text() returns a copy, so the action's own caption keeps its mnemonic.
        a->setToolTip(QString::fromUtf8(d.Hint).isEmpty() ? a->text().remove(QLatin1Char('&'))
                                                           : QString::fromUtf8(d.Hint));
        QList<QKeySequence> keys;
        // PortableText parses strings such as "Ctrl+S" or "Shift+Ctrl+Z" the same way on every
        // platform. A definition with neither key gets an empty list, so setShortcuts leaves the
        // action with no shortcut.
        if (*d.ShortCut) keys << QKeySequence(QString::fromLatin1(d.ShortCut), QKeySequence::PortableText);
        if (*d.Secondary) keys << QKeySequence(QString::fromLatin1(d.Secondary), QKeySequence::PortableText);
        a->setShortcuts(keys);
        if (*d.Icon) a->setIcon(ThemeIcon(QString::fromLatin1(d.Icon)));
        a->setCheckable(d.Checkable);
        // Tag goes through the dynamic property "Tag"; HelpContext and Category are read back from
        // their properties by the static accessors at the end of the file.
        a->setProperty("Tag", d.Tag);
        a->setProperty("HelpContext", d.HelpContext);
        a->setProperty("Category", QString::fromUtf8(d.Category));
        // Every action starts disabled, and only Bind or EnableToggle enables it, so a command
        // nothing has bound stays greyed out in menus and toolbars and its shortcut does nothing.
        a->setEnabled(false);
        // The handler is looked up each time the action fires, not at connect time, so a Bind made
        // after construction still takes effect. Using the action as the context object ends the
        // connection when the action is destroyed.
        QObject::connect(a, &QAction::triggered, a, [this, a, name] {
            const auto it = FHandlers.constFind(name);
            // The handler receives the action itself as its argument, which is how a shared
            // handler can read per-action tags such as find next's +1 and find previous's -1.
            if (it != FHandlers.constEnd()) (*it)(a);
        });
        // FAll keeps definition order; FByName serves the lookups by name in Action, Bind and
        // EnableToggle.
        FAll.append(a);
        FByName.insert(name, a);
    }
}

// An unknown name gives null rather than throwing, unlike Bind and EnableToggle.
QAction* TMainActions::Action(const QString& name) const { return FByName.value(name); }

// Binding a name that has no definition throws before the handler map is touched, so nothing is
// stored for that name.
void TMainActions::Bind(const QString& name, const TActionHandler& handler)
{
    QAction* a = FByName.value(name);
    if (!a) throw Exception(QStringLiteral("No action named %1").arg(name));
    FHandlers.insert(name, handler);
    // Enabling happens only after the handler is stored, so an enabled action that uses Bind
    // always has a handler to run.
    a->setEnabled(true);
}

// Toggles need no handler: their state change arrives through toggled. The action's triggered
// signal finds a handler only if Bind is also called for the same name.
void TMainActions::EnableToggle(const QString& name, const std::function<void(bool)>& changed)
{
    QAction* a = FByName.value(name);
    // Throws both for an unknown name and for a name whose definition is not checkable, so a plain
    // command cannot be registered as a toggle.
    if (!a || !a->isCheckable()) throw Exception(QStringLiteral("No check action named %1").arg(name));
    FToggles.insert(name);
    // The callback is optional; with an empty callback the action is still recorded in FToggles
    // and enabled, and only its checked state changes.
    if (changed) QObject::connect(a, &QAction::toggled, a, changed);
    a->setEnabled(true);
}

// Runs a command by name without going through its QAction. The enabled state is not consulted,
// and an unknown or unbound name does nothing rather than throwing.
void TMainActions::Execute(const QString& name, QObject* sender) const
{
    const auto it = FHandlers.constFind(name);
    // The sender given by the caller is passed on unchanged, so a handler reached this way may
    // receive an object other than its action.
    if (it != FHandlers.constEnd()) (*it)(sender);
}

// Tag and SetTag work on any QAction passed in, not only on the actions this object created.
int TMainActions::Tag(const QAction* action) { return TagOf(action); }
void TMainActions::SetTag(QAction* action, int tag) { SetTagOf(action, tag); }
// Read back from the property the constructor set; an action without that property yields 0 here
// and an empty string from Category.
int TMainActions::HelpContext(const QAction* action) { return action->property("HelpContext").toInt(); }
QString TMainActions::Category(const QAction* action) { return action->property("Category").toString(); }
