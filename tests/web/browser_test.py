"""The web page in a real browser: headless chromium driven by selenium, against the page
served by Python's http.server on 127.0.0.1 and a port free at the time.

Run with Debian's /usr/bin/python3 (python3-selenium) by browser_test.sh, which builds the page
first and skips the test where the browser or emscripten cannot be had.

    browser_test.py PAGE_DIR CANVAS_TEXT LEXIDECK_DICT SAMPLE_DIR
"""
import base64
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from urllib3.exceptions import ReadTimeoutError

from served_page import WAIT_SECONDS, end_driver, served_page

PAGE_DIR, CANVAS_TEXT, DATA_TOOL, SAMPLE_DIR = sys.argv[1:5]
DEMO_DIR = os.path.normpath(os.path.join(PAGE_DIR, '..', 'demo'))
# How long a browser command may go unanswered: longer than any wait of the page's own (a page
# load's is WAIT_SECONDS), so only a hung page runs out of it.
COMMAND_SECONDS = WAIT_SECONDS + 10

# The screen the program draws: 80 columns of 8 by 16 pixel cells, 30 rows in graphics mode.
COLUMNS = 80
CELL_HEIGHT = 16
# Word entry takes this many letters; the key after them ends the word.
TYPED_LETTERS = 29
# Where the result of a lookup begins.
RESULT_ROW = 8
NOT_FOUND = 'Word not found '

BLACK = (0, 0, 0)
BLUE = (0, 0, 0xAA)
RED = (0xAA, 0, 0)

# The canvas's pixels from pixel row arguments[0], arguments[1] rows of them (to the bottom
# when not given): reading only the rows a wait looks at keeps a poll short.
READ_CANVAS = """
const canvas = document.getElementById('screen');
const top = arguments[0] || 0;
const height = arguments[1] || canvas.height - top;
const data = canvas.getContext('2d').getImageData(0, top, canvas.width, height).data;
let text = '';
for (let i = 0; i < data.length; i += 0x8000) {
  text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
}
return [canvas.width, canvas.height, top, btoa(text)];
"""


def unescape_dump(field):
    """A field as `lexideck-dict dump --bytes` quotes it, back to its bytes."""
    return re.sub(rb'\\(x[0-9A-Fa-f]{2}|.)',
                  lambda m: bytes([int(m.group(1)[1:], 16)]) if len(m.group(1)) == 3
                  else m.group(1), field)


def read_fields(path):
    """Every field of a data file, as bytes, read by the data tool as the program reads it."""
    out = subprocess.run([DATA_TOOL, 'dump', '--bytes', '--', path], capture_output=True,
                         check=True, timeout=60)
    return [unescape_dump(line[1:-1]) for line in out.stdout.split(b'\n')
            if line.startswith(b'"')]


def dictionary_entries(path):
    """The (word, meaning) pairs of a dictionary, in file order."""
    fields = read_fields(path)
    return list(zip(fields[0::2], fields[1::2]))


def typed_form(word):
    """What word entry takes of `word` (CP437 bytes) typed key by key: the characters a key can
    give (the page types no control codes), and of those no more than entry takes."""
    typeable = bytes(code for code in word if code >= 32 and code != 127)
    return typeable[:TYPED_LETTERS].decode('cp437')


def result_rows(word, meaning):
    """The rows from RESULT_ROW on that show `meaning` found for `word` (no trailing blanks): the
    meaning goes to the next row when it does not fit after the word, and wraps at the edge."""
    head = word + ' means : '
    if len(meaning) <= COLUMNS - len(head):
        return [(head + meaning).rstrip()]
    return [head.rstrip()] + [meaning[at:at + COLUMNS].rstrip()
                              for at in range(0, len(meaning), COLUMNS)]


def many_entries(size):
    """A dictionary of at least `size` bytes: entries of every length from a few bytes to a few
    hundred, meanings quoted or not, words with accents and of several parts; the last entry's
    word is longer than can be typed."""
    rng = random.Random(437)
    letters = b'abcdefghijklmnopqrstuvwxyz' * 3 + b'ABCDEZ' + bytes([0x82, 0x89, 0x8A, 0x81, 0x94])

    def word(longest):
        return bytes(rng.choices(letters, k=rng.randint(1, longest)))

    def words(count, longest):
        return b' '.join(word(longest) for _ in range(count))

    lines = []
    total = 0
    while total < size:
        entry_word = words(rng.choice((1, 1, 1, 2, 4)), rng.choice((3, 12, 24)))
        meaning = (b', ' if rng.random() < 0.4 else b' ').join(
            words(rng.randint(1, 3), 10) for _ in range(rng.choice((1, 1, 2, 6, 20))))
        if b',' in meaning or rng.random() < 0.1:
            meaning = b'"' + meaning + b'"'
        lines.append(entry_word + b',' + meaning + b'\r\n')
        total += len(lines[-1])
    lines.append('\u00e9\u00e9n zwaluwstaartverbinding en nog wat,'
                 '"de laatste, na vele megabytes"\r\n'.encode('cp437'))
    return b''.join(lines)


# Records the gaps between the page's animation frames and the times the canvas is drawn on,
# from now until STOP_FRAME_WATCH.
START_FRAME_WATCH = """
const watch = window.lexideckFrameWatch = {gaps: [], draws: [], last: null, on: true};
(function frame(time) {
  if (watch.last !== null) watch.gaps.push(time - watch.last);
  watch.last = time;
  if (watch.on) requestAnimationFrame(frame);
})(performance.now());
const context = document.getElementById('screen').getContext('2d');
if (!context.watchedPut) {
  const put = context.putImageData;
  context.watchedPut = true;
  context.putImageData = function () {
    if (window.lexideckFrameWatch.on) window.lexideckFrameWatch.draws.push(performance.now());
    return put.apply(this, arguments);
  };
}
"""
STOP_FRAME_WATCH = """
const watch = window.lexideckFrameWatch;
watch.on = false;
return [watch.gaps, watch.draws];
"""

# The longest the page may go without a frame while the program works.
LONGEST_FRAME_GAP_MS = 50


class Canvas:
    """One picture of the canvas: its pixels and the text the console's glyph matching reads."""

    def __init__(self, width, height, rgba):
        self.width, self.height, self.rgba = width, height, rgba

    def pixel(self, x, y):
        at = 4 * (y * self.width + x)
        return tuple(self.rgba[at:at + 3])

    def rows(self, mode):
        with tempfile.NamedTemporaryFile() as raw:
            raw.write(self.rgba)
            raw.flush()
            out = subprocess.run([CANVAS_TEXT, mode, raw.name], check=True,
                                 capture_output=True, timeout=30)
        return out.stdout.decode('utf-8').split('\n')[:-1]

    def row(self, mode, number):
        return self.rows(mode)[number - 1]


class WebPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.page = served_page(PAGE_DIR, logging=True, command_seconds=COMMAND_SECONDS)
        cls.browser, cls.url, cls.driver = cls.page.__enter__()
        cls.hung = False
        cls.server_ended = False

    @classmethod
    def tearDownClass(cls):
        cls.page.__exit__(None, None, None)

    def tearDown(self):
        # A page that hung answers nothing more, and one whose server a test ended has no
        # network: the next test gets a browser and a server of its own.
        if self.hung or self.server_ended:
            end_driver(self.driver)
            self.tearDownClass()
            self.setUpClass()

    # --- Helpers ---

    def canvas(self, rows=None):
        """The canvas, or with `rows` (first, last) only those graphics rows of it and black
        elsewhere."""
        top, height = 0, 0
        if rows:
            top, height = (rows[0] - 1) * CELL_HEIGHT, (rows[1] - rows[0] + 1) * CELL_HEIGHT
        width, full_height, top, data = self.answered(
            'a read of the canvas', lambda: self.browser.execute_script(READ_CANVAS, top, height))
        band = base64.b64decode(data)
        below = 4 * width * full_height - 4 * width * top - len(band)
        return Canvas(width, full_height, bytes(4 * width * top) + band + bytes(below))

    def wait_for(self, what, condition, rows=None):
        """Reads the canvas (or its graphics `rows`) until `condition(canvas)` holds; fails
        after WAIT_SECONDS."""
        deadline = time.monotonic() + WAIT_SECONDS
        while True:
            if condition(picture := self.canvas(rows)):
                return picture
            if time.monotonic() > deadline:
                picture = self.canvas()
                self.fail('waited in vain for %s; the canvas shows:\n%s\n%s' % (
                    what, '\n'.join(picture.rows('graphics')), '\n'.join(picture.rows('text'))))
            time.sleep(0.01)

    def wait_for_row(self, mode, number, prefix, rows=None):
        if mode == 'graphics' and rows is None:
            rows = (number, number)
        return self.wait_for('row %d to begin with %r' % (number, prefix),
                             lambda c: c.row(mode, number).startswith(prefix), rows)

    def answered(self, what, command):
        """What `command()` gives; a failure when the page leaves it unanswered, hung."""
        try:
            return command()
        except ReadTimeoutError:
            type(self).hung = True
            self.fail('the page hangs: %s went unanswered for %d s' % (what, COMMAND_SECONDS))

    def keys(self, *typed):
        self.answered('the keys %r' % (typed,),
                      ActionChains(self.browser).send_keys(*typed).perform)

    def element(self, name):
        return self.browser.find_element(By.ID, name)

    def wait_for_element(self, name, shown):
        deadline = time.monotonic() + WAIT_SECONDS
        while self.element(name).is_displayed() != shown:
            if time.monotonic() > deadline:
                self.fail('%s is %s' % (name, 'hidden' if shown else 'shown'))
            time.sleep(0.1)

    def open_page(self):
        self.browser.get(self.url)
        self.wait_for_row('graphics', 14, '     5 - End')
        self.element('screen').click()
        return self.canvas()

    def data_directory(self, files):
        """A directory with `files` (relative path: bytes)."""
        directory = tempfile.mkdtemp(prefix='lexideck-own-data-')
        self.addCleanup(shutil.rmtree, directory, True)
        for name, content in files.items():
            path = os.path.join(directory, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'wb') as out:
                out.write(content)
        return directory

    def own_data(self, files):
        """`files` (name: bytes) given to the page's file input."""
        directory = self.data_directory(files)
        paths = [os.path.join(directory, name) for name in files]
        self.element('data-files').send_keys('\n'.join(paths))

    def expected_meaning(self, directory, direction, word):
        """The meaning the data tool finds for `word` in `direction` (1 or 2) of the data in
        `directory`, or the program's answer when there is none."""
        out = subprocess.run([DATA_TOOL, 'lookup', '-C', directory, '--', str(direction), word],
                             capture_output=True, timeout=60)
        if out.returncode == 1:
            return NOT_FOUND
        self.assertEqual(out.returncode, 0, out.stderr.decode('utf-8', 'replace'))
        return out.stdout.decode('utf-8')[:-1]

    def look_up(self, word, direction=1, last_row=RESULT_ROW):
        """Looks `word` up from the menu; the picture of the result's rows to `last_row`."""
        self.keys(str(direction))
        self.wait_for_row('graphics', 8, 'Enter word :')
        self.keys(word, Keys.ENTER)
        self.wait_for_row('graphics', 10, 'Is This correct ? y/n')
        self.keys('y')
        return self.wait_for_row('graphics', RESULT_ROW, word + ' means : ',
                                 rows=(RESULT_ROW, last_row))

    def compare_lookups(self, directory, cases):
        """Looks each (direction, word) of `cases` up on the page, from the menu and back to it,
        against the data tool on the same files; the lookups whose rows differ."""
        differ = []
        for direction, word in cases:
            # The result's rows, and the one under them blank.
            expected = result_rows(word, self.expected_meaning(directory, direction, word)) + ['']
            last_row = RESULT_ROW + len(expected) - 1
            result = self.look_up(word, direction, last_row)
            shown = [row.rstrip() for row in result.rows('graphics')[RESULT_ROW - 1:last_row]]
            if shown != expected:
                differ.append('%d %r:\n  page: %r\n  tool: %r' % (direction, word, shown, expected))
            self.keys('x')  # any key: back to the menu
            self.wait_for_row('graphics', 14, '     5 - End')
        return differ

    def assert_lookups_match(self, directory, cases):
        differ = self.compare_lookups(directory, cases)
        if differ:
            self.fail('%d of %d lookups differ from the data tool\'s:\n%s' % (
                len(differ), len(cases), '\n'.join(differ[:20])))

    def sample(self, name):
        with open(os.path.join(SAMPLE_DIR, name), 'rb') as data:
            return data.read()

    # --- The tests ---

    def test_menu_lookup_help_and_exit_picture(self):
        menu = self.open_page()
        # The frame line under the title: pixel row 50, from x = 1 to the right edge.
        self.assertEqual(menu.pixel(0, 50), BLACK)
        for x in (1, 320, 639):
            self.assertEqual(menu.pixel(x, 50), BLUE, 'pixel (%d, 50)' % x)
        self.assertEqual(menu.pixel(320, 49), BLACK)
        self.assertEqual(menu.pixel(320, 51), BLACK)
        rows = menu.rows('graphics')
        self.assertTrue(rows[0].startswith(' ' * 15 + 'Lexideck ver.1.0 '), rows[0])
        self.assertEqual(rows[5].rstrip(), '     1 - English to Dutch')
        self.assertEqual(rows[7].rstrip(), '     2 - Dutch to English')
        self.assertEqual(rows[9].rstrip(), '     3 - Help')

        self.assert_lookups_match(DEMO_DIR, [(1, 'house')])
        self.keys('3')
        self.wait_for('help page 1', lambda c: any('page 1 of 2' in row
                                                   for row in c.rows('graphics')))
        self.keys(Keys.ARROW_RIGHT)
        page2 = self.wait_for('help page 2', lambda c: any('page 2 of 2' in row
                                                           for row in c.rows('graphics')))
        self.assertTrue(any(row.startswith('Letters keep their case')
                            for row in page2.rows('graphics')))
        self.keys(Keys.ESCAPE)
        self.wait_for_row('graphics', 14, '     5 - End')

        self.keys('5')
        # A cell of one colour reads as a full block: a blank on the red panel looks the same.
        panel = lambda c, row: c.row('text', row).replace('\u2588', ' ')[19:59]
        picture = self.wait_for('the exit picture',
                                lambda c: panel(c, 4)[13:26] == 'Lexi deck - 1')
        rows = picture.rows('text')
        self.assertEqual(rows[0], '\u2593' * 80)
        self.assertEqual(rows[3][:19], '\u2593' * 19)
        self.assertEqual(rows[21], '\u2593' * 80)
        self.assertEqual(rows[22].strip(), '')
        self.assertEqual(panel(picture, 8).strip(), 'ORVANEX-LABS')
        self.assertEqual(panel(picture, 10), '\u2500' * 40)
        self.assertEqual(panel(picture, 12).strip(), 'See you later')
        self.assertEqual(picture.pixel(19 * 8, 40 + 3 * 16), RED, 'the panel, column 20, row 4')
        self.wait_for_element('start-again', True)
        # The picture stays once the program has ended.
        time.sleep(0.5)
        self.assertEqual(self.canvas().rows('text'), rows)

        self.element('start-again').click()
        self.wait_for_row('graphics', 14, '     5 - End')
        self.wait_for_element('start-again', False)

    def test_lookups_of_the_demo_as_the_data_tool_finds_them(self):
        # Every 50th entry's word and the last one's in both directions, each word longer than
        # can be typed, every tenth with a letter beyond ASCII, and één: typed key by key as word
        # entry takes them.
        self.open_page()
        cases = []
        names = read_fields(os.path.join(DEMO_DIR, 'ldeck.dat'))[2:4]
        for direction, name in enumerate(names, start=1):
            words = [w for w, _ in dictionary_entries(os.path.join(DEMO_DIR, name.decode('cp437')))]
            chosen = words[::50] + words[-1:] + [w for w in words if len(w) > TYPED_LETTERS]
            chosen += [w for w in words if any(c > 127 for c in w)][::10]
            cases += [(direction, typed_form(w)) for w in chosen]
        cases.append((2, '\u00e9\u00e9n'))
        self.assert_lookups_match(DEMO_DIR, list(dict.fromkeys(cases)))

    def test_last_entry_of_a_dictionary_of_megabytes(self):
        self.open_page()
        many = many_entries(6 << 20)
        folder = self.data_directory({
            'ldeck.dat': b'Many\r\nDutch\r\nmany.dic\r\nnld-eng.dic\r\n',
            'many.dic': many,
            'nld-eng.dic': self.sample('nld-eng.dic'),
            'ldeck1.hlp': self.sample('ldeck1.hlp'),
        })
        last_word, last_meaning = dictionary_entries(os.path.join(folder, 'many.dic'))[-1]
        word = typed_form(last_word)
        # What can be typed of the word finds the last entry, so the search reads the whole file.
        self.assertEqual(self.expected_meaning(folder, 1, word), last_meaning.decode('cp437'))
        self.element('data-folder').send_keys(folder)
        self.wait_for_row('graphics', 6, '     1 - Many to Dutch')
        self.element('screen').click()
        self.assert_lookups_match(folder, [(1, word)])

    def test_the_page_stays_alive_during_a_long_scan(self):
        # A word no entry begins with: the scan reads every entry of a dictionary of tens of
        # megabytes, for longer than many frames, and the page draws and takes keys meanwhile.
        self.open_page()
        body = many_entries(6 << 20)
        folder = self.data_directory({
            'ldeck.dat': b'Long\r\nDutch\r\nlong.dic\r\nnld-eng.dic\r\n',
            'long.dic': body * 8,
            'nld-eng.dic': self.sample('nld-eng.dic'),
            'ldeck1.hlp': self.sample('ldeck1.hlp'),
        })
        self.element('data-folder').send_keys(folder)
        self.wait_for_row('graphics', 6, '     1 - Long to Dutch')
        self.element('screen').click()
        self.keys('1')
        self.wait_for_row('graphics', 8, 'Enter word :')
        self.keys('qqqq', Keys.ENTER)
        self.wait_for_row('graphics', 10, 'Is This correct ? y/n')
        self.browser.execute_script(START_FRAME_WATCH)
        started = time.monotonic()
        # Typed during the scan, the x is kept: it leaves the result for the menu once the
        # result shows.
        self.keys('y')
        self.keys('x')
        self.wait_for_row('graphics', 14, '     5 - End')
        seconds = time.monotonic() - started
        gaps, draws = self.browser.execute_script(STOP_FRAME_WATCH)
        longest = max(gaps)
        print('scan of %d MB: %.2f s, %d frames, the longest gap %.0f ms, %d canvas draws' % (
            len(body) * 8 >> 20, seconds, len(gaps), longest, len(draws)), file=sys.stderr)
        self.assertLess(longest, LONGEST_FRAME_GAP_MS, sorted(gaps)[-10:])
        # The burst of lines shows as it is drawn, frame by frame.
        self.assertGreater(len(draws), 10 * seconds)

    def screen_text(self):
        return self.browser.execute_script(
            "return Array.from(document.getElementById('screen-text').children,"
            " function (row) { return row.textContent; })")

    def wait_for_page(self, what, script):
        deadline = time.monotonic() + WAIT_SECONDS
        while not (value := self.browser.execute_script(script)):
            if time.monotonic() > deadline:
                self.fail('waited in vain for %s' % what)
            time.sleep(0.05)
        return value

    def test_the_screen_text_and_the_title_follow_the_screen(self):
        self.open_page()
        self.wait_for_page('the menu in the live region', """
            return document.getElementById('screen-text').textContent.indexOf('5 - End') >= 0""")
        self.assertEqual(self.browser.title, 'Lexideck - Menu')
        region = self.element('screen-text')
        self.assertEqual(region.get_attribute('aria-live'), 'polite')
        self.look_up('house')
        expected = 'house means : ' + self.expected_meaning(DEMO_DIR, 1, 'house')
        self.wait_for_page('the result in the live region', """
            const rows = document.getElementById('screen-text').children;
            return rows.length >= 8 && rows[7].textContent === arguments[0]""".replace(
                'arguments[0]', repr(expected[:COLUMNS])))
        self.assertEqual(self.browser.title, 'Lexideck - Result')
        rows = self.screen_text()
        self.assertEqual(len(rows), 30)
        self.assertTrue(rows[0].startswith(' ' * 15 + 'Lexideck ver.1.0'), rows[0])
        self.keys('x')
        self.wait_for_row('graphics', 14, '     5 - End')
        self.keys('3')
        self.wait_for_page('the help title', "return document.title === 'Lexideck - Help'")
        # No element that takes the focus is hidden from assistive technology.
        hidden = self.browser.execute_script("""
            return Array.from(document.querySelectorAll('[aria-hidden="true"]')).filter(
                function (e) { return e.tabIndex >= -1 && e.matches(
                    'canvas, textarea, input, button, [tabindex]'); }).map(
                function (e) { return e.id; })""")
        self.assertEqual(hidden, [])

    def test_keys_that_give_no_pc_key_go_to_the_browser(self):
        self.open_page()
        # Ctrl with + - 0 (zoom) are left to the browser; Ctrl with a letter and Tab are not.
        prevented = self.browser.execute_script("""
            const canvas = document.getElementById('screen');
            return arguments[0].map(function (k) {
              const event = new KeyboardEvent('keydown', {key: k[0], code: k[1], ctrlKey: k[2],
                  shiftKey: k[3], bubbles: true, cancelable: true});
              canvas.dispatchEvent(event);
              return event.defaultPrevented;
            });""", [['+', 'Equal', True, True], ['-', 'Minus', True, False],
                     ['0', 'Digit0', True, False], ['F6', 'F6', False, False],
                     ['Tab', 'Tab', False, True], ['c', 'KeyC', True, False],
                     ['Tab', 'Tab', False, False], ['ArrowLeft', 'ArrowLeft', True, False]])
        self.assertEqual(prevented, [False, False, False, False, False, True, True, True])
        # Shift+Tab moves the focus off the screen: the way out for the keyboard.
        self.answered('Shift+Tab', ActionChains(self.browser).key_down(Keys.SHIFT).send_keys(
            Keys.TAB).key_up(Keys.SHIFT).perform)
        self.assertNotEqual(self.browser.execute_script('return document.activeElement.id'),
                            'screen')

    def touch(self, element_id):
        """A tap on the middle of an element, as a touch screen gives it."""
        x, y = self.browser.execute_script("""
            const box = document.getElementById(arguments[0]).getBoundingClientRect();
            return [box.left + box.width / 2, box.top + box.height / 2];""", element_id)
        for kind, points in (('touchStart', [{'x': x, 'y': y}]), ('touchEnd', [])):
            self.browser.execute_cdp_cmd('Input.dispatchTouchEvent',
                                         {'type': kind, 'touchPoints': points})

    def test_a_tap_keeps_the_keyboard_and_the_touch_keys_leave_help(self):
        self.open_page()
        self.browser.execute_cdp_cmd('Emulation.setTouchEmulationEnabled',
                                     {'enabled': True, 'maxTouchPoints': 5})
        self.addCleanup(self.browser.execute_cdp_cmd, 'Emulation.setTouchEmulationEnabled',
                        {'enabled': False})
        self.touch('screen')
        time.sleep(0.3)
        self.assertEqual(self.browser.execute_script('return document.activeElement.id'),
                         'keyboard-field')
        self.wait_for_element('touch-keys', True)
        self.browser.execute_script("""
            const field = document.getElementById('keyboard-field');
            field.value = '3';
            field.dispatchEvent(new InputEvent('input', {data: '3', inputType: 'insertText'}));
        """)
        self.wait_for('help page 1', lambda c: any('page 1 of 2' in row
                                                   for row in c.rows('graphics')))
        for key, page in (('ArrowRight', 'page 2 of 2'), ('ArrowLeft', 'page 1 of 2')):
            self.touch_key(key)
            self.wait_for(page, lambda c: any(page in row for row in c.rows('graphics')))
        self.touch_key('Escape')
        self.wait_for_row('graphics', 14, '     5 - End')
        self.assertEqual(self.browser.execute_script('return document.activeElement.id'),
                         'keyboard-field', 'the on-screen keys leave the focus where it was')

    def touch_key(self, key):
        self.touch(self.browser.execute_script("""
            const button = document.querySelector('#touch-keys [data-key="' + arguments[0] + '"]');
            button.id = button.id || 'touch-key-' + arguments[0];
            return button.id;""", key))

    def test_the_scale_rule_for_window_sizes_and_pixel_ratios(self):
        # (width, height, device pixel ratio, a phone): the scale (device pixels per screen
        # pixel) and whether it is drawn sharp.
        cases = [
            (1920, 1080, 1, False, 2, True),    # the controls must not take scale 2's height
            (1400, 1100, 1, False, 2, True),
            (700, 760, 1, False, 1, True),
            (640, 480, 1, False, None, False),  # below 1: smoothed, no row dropped
            (1400, 1100, 2, False, 4, True),
            (1000, 800, 1.5, False, 2, True),
            (390, 844, 3, True, None, False),   # a phone upright: the width, smoothed
            (844, 390, 3, True, None, False),   # sideways: the whole height
        ]
        self.open_page()
        self.addCleanup(self.browser.execute_cdp_cmd, 'Emulation.clearDeviceMetricsOverride', {})
        self.addCleanup(self.browser.execute_cdp_cmd, 'Emulation.setTouchEmulationEnabled',
                        {'enabled': False})
        wrong = []
        for width, height, ratio, phone, scale, sharp in cases:
            self.browser.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
                'width': width, 'height': height, 'deviceScaleFactor': ratio, 'mobile': phone})
            self.browser.execute_cdp_cmd('Emulation.setTouchEmulationEnabled',
                                         {'enabled': phone, 'maxTouchPoints': 5})
            self.browser.execute_script("window.dispatchEvent(new Event('resize'))")
            time.sleep(0.2)
            shown = self.browser.execute_script("""
                const canvas = document.getElementById('screen');
                const box = canvas.getBoundingClientRect();
                return [Number(canvas.dataset.scale), !canvas.classList.contains('smoothed'),
                        getComputedStyle(canvas).imageRendering, box.width, box.height,
                        box.right <= innerWidth + 0.5 && box.bottom <= innerHeight + 0.5,
                        innerWidth, innerHeight];""")
            got_scale, got_sharp, rendering, box_width, box_height, fits = shown[:6]
            case = '%dx%d at %s%s' % (width, height, ratio, ' (phone)' if phone else '')
            if scale is not None and got_scale != scale:
                wrong.append('%s: scale %s, not %s' % (case, got_scale, scale))
            if got_sharp != sharp or (rendering in ('pixelated', 'crisp-edges')) != sharp:
                wrong.append('%s: drawn %s (%s)' % (case, 'sharp' if got_sharp else 'smoothed',
                                                    rendering))
            if sharp and got_scale != int(got_scale):
                wrong.append('%s: sharp at a fraction %s' % (case, got_scale))
            if not fits:
                wrong.append('%s: the screen runs off the window (%s)' % (case, shown))
            if phone and width < height and box_width < width - 20:
                wrong.append('%s: upright, the screen is %.0f wide' % (case, box_width))
            if phone and width > height and box_height < height - 20:
                wrong.append('%s: sideways, the screen is %.0f high' % (case, box_height))
        self.assertEqual(wrong, [])

    def test_an_offline_reload_still_reaches_the_menu(self):
        self.open_page()
        # The service worker has kept the page's files once it is in charge.
        self.browser.set_script_timeout(WAIT_SECONDS)
        kept = self.browser.execute_async_script("""
            const done = arguments[arguments.length - 1];
            navigator.serviceWorker.ready.then(function () {
              return caches.open('lexideck-page');
            }).then(function (cache) { return cache.keys(); }).then(function (keys) {
              done(keys.map(function (request) { return new URL(request.url).pathname; }));
            }).catch(function (error) { done(String(error)); });""")
        for name in ('/lexideck.wasm', '/lexideck.data', '/index.html', '/icon.svg'):
            self.assertIn(name, kept)
        # No network: the page's own requests fail, and so do the service worker's, as the
        # server is gone.
        self.browser.execute_cdp_cmd('Network.enable', {})
        self.browser.execute_cdp_cmd('Network.emulateNetworkConditions', {
            'offline': True, 'latency': 0, 'downloadThroughput': -1, 'uploadThroughput': -1})
        type(self).server_ended = True
        self.driver.page_server.terminate()
        self.driver.page_server.wait(timeout=10)
        self.browser.refresh()
        self.wait_for_row('graphics', 14, '     5 - End')
        # The network is gone indeed: what the page did not keep cannot be had.
        fetched = self.browser.execute_async_script("""
            const done = arguments[arguments.length - 1];
            fetch('never-kept.txt').then(function () { done('fetched'); },
                                         function () { done('failed'); });""")
        self.assertEqual(fetched, 'failed')

    def test_a_page_opened_as_a_file_says_why_it_cannot_run(self):
        self.browser.get('file://' + os.path.abspath(os.path.join(PAGE_DIR, 'index.html')))
        self.wait_for_page('the explanation', """
            const box = document.getElementById('explanation');
            return !box.hidden && box.textContent.indexOf('opened as a file') >= 0""")
        self.assertIn('web server', self.element('explanation').text)

    def test_own_data_with_names_matched_ignoring_case(self):
        self.open_page()
        self.own_data({
            'ldeck.dat': b'Ownish\r\nDutch\r\nOWN.DIC\r\nnld-eng.dic\r\n',
            'own.dic': b'house,"eigen huis"\r\ncat,kat\r\n',
            'nld-eng.dic': self.sample('nld-eng.dic'),
            'LDECK1.HLP': self.sample('ldeck1.hlp'),
        })
        self.wait_for_row('graphics', 6, '     1 - Ownish to Dutch')
        self.element('screen').click()
        result = self.look_up('house')
        self.assertEqual(result.row('graphics', 8).rstrip(), 'house means : eigen huis')

    def closing_is_questioned(self):
        """Whether the page asks before the tab closes (its beforeunload handler cancels)."""
        return self.browser.execute_script("""
            const event = new Event('beforeunload', {cancelable: true});
            window.dispatchEvent(event);
            return event.defaultPrevented;""")

    def test_own_data_folder_with_a_subdirectory(self):
        self.open_page()
        self.assertFalse(self.closing_is_questioned(), 'the demo loses nothing')
        folder = self.data_directory({
            'LDECK.DAT': b'Mine\r\nDutch\r\nwords/mine.dic\r\nwords/mine.dic\r\n',
            'Words/MINE.dic': b'house,thuis\r\n',
        })
        self.element('data-folder').send_keys(folder)
        self.wait_for_row('graphics', 6, '     1 - Mine to Dutch')
        self.element('screen').click()
        self.assertEqual(self.look_up('house').row('graphics', 8).rstrip(), 'house means : thuis')
        self.assertTrue(self.closing_is_questioned(), 'own data live only in the page')

    def test_keys_the_browser_would_take_stay_with_the_program(self):
        self.open_page()
        self.keys(Keys.TAB, Keys.F1, Keys.BACKSPACE, Keys.ARROW_DOWN, Keys.F5)
        self.assertEqual(self.browser.execute_script('return document.activeElement.id'), 'screen')
        self.keys('1')
        self.wait_for('the word entry', lambda c: any('Enter word :' in row
                                                      for row in c.rows('graphics')))
        self.assertTrue(self.browser.current_url.startswith(self.url))

    def test_own_data_dropped_on_the_page(self):
        self.open_page()
        # What a drop of two files gives the page; the browser lets no test drag real files.
        self.browser.execute_script("""
            const transfer = new DataTransfer();
            transfer.items.add(new File(['Dropped\\r\\nDutch\\r\\nd.dic\\r\\nd.dic\\r\\n'],
                                        'ldeck.dat'));
            transfer.items.add(new File(['house,"huis, gedropt"\\r\\n'], 'D.DIC'));
            document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer,
                                                               bubbles: true, cancelable: true}));
        """)
        self.wait_for_row('graphics', 6, '     1 - Dropped to Dutch')
        self.element('screen').click()
        self.assertEqual(self.look_up('house').row('graphics', 8).rstrip(),
                         'house means : huis, gedropt')

    def test_text_from_an_on_screen_keyboard(self):
        self.open_page()
        self.browser.execute_script("""
            const field = document.getElementById('keyboard-field');
            field.focus();
            field.value = '3';
            field.dispatchEvent(new InputEvent('input', {data: '3', inputType: 'insertText'}));
        """)
        self.wait_for('help page 1', lambda c: any('page 1 of 2' in row
                                                   for row in c.rows('graphics')))

    def test_failure_at_start_shows_on_the_canvas_and_in_the_console(self):
        self.open_page()
        self.browser.get_log('browser')  # what came before
        self.own_data({'ldeck1.hlp': self.sample('ldeck1.hlp')})
        report = self.wait_for('the report', lambda c: 'Hit any key to return to system'
                               in '\n'.join(c.rows('text')))
        # Beside the report, in plain words, what the opened files lack.
        self.assertIn('There is no ldeck.dat among the 1 file opened',
                      self.element('explanation').text)
        self.assertTrue(report.row('text', 2).startswith(
            'File not found in line 0 of module LDECK1   at address '), report.rows('text'))
        logged = [entry['message'] for entry in self.browser.get_log('browser')]
        self.assertTrue(any('File not found in line 0 of module LDECK1' in m for m in logged),
                        logged)
        # Keys typed before the report's short pause has passed are dropped.
        time.sleep(1)
        self.element('screen').click()
        self.keys('x')
        self.wait_for_element('start-again', True)
        self.element('demo-data').click()
        self.wait_for_row('graphics', 6, '     1 - English to Dutch')
        self.wait_for_element('demo-data', False)


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1], verbosity=2)
