package qx.host;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.regex.Pattern;

/**
 * A session script: one command a line, run in order; "#" starts a comment line. The language is
 * described in host/scripts/README.md. Reading checks every line (and every included file) before
 * anything runs, so a bad script never starts the game; each error names the file and line.
 */
final class HostScript {
    static final int DEFAULT_TIMEOUT = 1200;  // frames a wait may take: 20 s at 60 a second

    /** One command, with where it was written. */
    static final class Command {
        final String file;
        final int line;
        final String text;
        /** The refresh a "frame N" prefix names; -1 without one. */
        final int atFrame;
        final String op;
        /** The words after the command's name. */
        final String[] args;
        /** The text after the fixed words: a report's text, a stored value. */
        final String rest;

        Command(String file, int line, String text, int atFrame, String op, String[] args, String rest) {
            this.file = file;
            this.line = line;
            this.text = text;
            this.atFrame = atFrame;
            this.op = op;
            this.args = args;
            this.rest = rest;
        }

        String where() { return file + " line " + line; }

        /** The number after an optional keyword ("timeout 600", "steps 8"), or the fallback. */
        int option(String keyword, int fallback) {
            for (int i = 0; i + 1 < args.length; ++i)
                if (args[i].equals(keyword)) return Integer.parseInt(args[i + 1]);
            return fallback;
        }
    }

    static final class ParseException extends Exception {
        private static final long serialVersionUID = 1L;

        ParseException(String message) { super(message); }
    }

    private static final Pattern PATH_NAME = Pattern.compile("[A-Za-z0-9_.%-]+");
    private static final int MAX_INCLUDE_DEPTH = 16;

    /** Reads a script; its includes are found relative to scriptsDir. */
    static List<Command> read(Path file, Path scriptsDir) throws IOException, ParseException {
        List<Command> commands = new ArrayList<>();
        read(file, scriptsDir, commands, new ArrayList<>());
        return commands;
    }

    private static void read(Path file, Path scriptsDir, List<Command> out, List<Path> including)
            throws IOException, ParseException {
        Path real = file.toAbsolutePath().normalize();
        if (including.contains(real)) throw new ParseException(file + ": included by itself");
        if (including.size() >= MAX_INCLUDE_DEPTH) throw new ParseException(file + ": includes nested too deep");
        including.add(real);
        List<String> lines = Files.readAllLines(file, StandardCharsets.UTF_8);
        String name = scriptsDir != null && real.startsWith(scriptsDir.toAbsolutePath().normalize())
                ? scriptsDir.toAbsolutePath().normalize().relativize(real).toString()
                : file.getFileName().toString();
        int lastFrame = -1;
        for (int i = 0; i < lines.size(); ++i) {
            String text = lines.get(i).trim();
            if (text.isEmpty() || text.startsWith("#")) continue;
            Command c = parse(name, i + 1, text);
            if (c.atFrame >= 0) {
                if (c.atFrame < lastFrame) throw new ParseException(c.where() + ": frame " + c.atFrame + " comes after frame " + lastFrame);
                lastFrame = c.atFrame;
            }
            if (!c.op.equals("include")) {
                out.add(c);
                continue;
            }
            Path included = scriptsDir.resolve(c.args[0]).normalize();
            if (!included.startsWith(scriptsDir.normalize()))
                throw new ParseException(c.where() + ": include outside the scripts folder: " + c.args[0]);
            try {
                read(included, scriptsDir, out, including);
            } catch (NoSuchFileException e) {
                throw new ParseException(c.where() + ": no such script to include: " + c.args[0]);
            }
        }
        including.remove(including.size() - 1);
    }

    static Command parse(String file, int line, String text) throws ParseException {
        String where = file + " line " + line + ": ";
        String[] w = text.split("\\s+");
        int atFrame = -1;
        int first = 0;
        if (w[0].equals("frame")) {
            if (w.length < 3) throw new ParseException(where + "expected \"frame N command\"");
            atFrame = number(w[1], where);
            if (atFrame < 0) throw new ParseException(where + "negative frame");
            first = 2;
        }
        String op = w[first];
        String[] a = java.util.Arrays.copyOfRange(w, first + 1, w.length);
        String rest = "";
        switch (op) {
            case "touch":
                if (a.length != 4 || !List.of("down", "move", "up", "cancel").contains(a[0]))
                    throw new ParseException(where + "expected \"touch down|move|up|cancel ID X Y\"");
                number(a[1], where);
                decimal(a[2], where);
                decimal(a[3], where);
                break;
            case "key":
                if (a.length != 1 || !(a[0].equals("back") || a[0].equals("menu")))
                    throw new ParseException(where + "expected \"key back|menu\"");
                break;
            case "back":
            case "menu":
            case "background":
            case "foreground":
                if (a.length != 0) throw new ParseException(where + "unexpected words after " + op);
                break;
            case "screenshot":
                if (a.length != 1) throw new ParseException(where + "expected \"screenshot NAME\"");
                break;
            case "report": {
                if (a.length < 2) throw new ParseException(where + "expected \"report RESULT TYPE [TEXT]\"");
                number(a[0], where);
                number(a[1], where);
                rest = restAfter(text, first + 3);
                break;
            }
            case "wait":
                parseWait(a, where);
                break;
            case "tap":
                if (a.length != 1) throw new ParseException(where + "expected \"tap PATH\"" + missingNode(a));
                path(a[0], where);
                break;
            case "drag":
                parseDrag(a, where);
                break;
            case "press":
                if (a.length != 1) throw new ParseException(where + "expected \"press PATH\"" + missingNode(a));
                path(a[0], where);
                break;
            case "aim":
                parseAim(a, where);
                break;
            case "sweep":
                parseSweep(a, where);
                break;
            case "release":
                if (a.length != 0) throw new ParseException(where + "unexpected words after release");
                break;
            case "expect":
                rest = parseExpect(a, where, text, first);
                break;
            case "include":
                if (a.length != 1) throw new ParseException(where + "expected \"include FILE\"");
                break;
            case "set":
                if (a.length >= 1 && a[0].equals("patients")) {
                    parsePatients(a, where);
                    break;
                }
                if (a.length < 3 || !a[0].equals("key"))
                    throw new ParseException(where + "expected \"set key KEY VALUE\" or \"set patients N...\"");
                rest = restAfter(text, first + 3);
                break;
            case "goto":
                if (a.length != 1) throw new ParseException(where + "expected \"goto N\"");
                number(a[0], where);
                break;
            default:
                throw new ParseException(where + "unknown command \"" + op + "\"");
        }
        if (atFrame >= 0 && (op.equals("wait") || op.equals("include")))
            throw new ParseException(where + "\"frame N\" cannot prefix " + op);
        return new Command(file, line, text, atFrame, op, a, rest);
    }

    /** A day has at most four patients: the mission card shows four, and the day's hearts count four treatments. */
    private static final int MAX_PATIENTS = 4;

    /**
     * "set patients N...": GameNumbers 1-12, at most one per animal (animal a has 2a-1 and 2a), at
     * most four: a fifth would earn no hearts, and the day would never close.
     */
    private static void parsePatients(String[] a, String where) throws ParseException {
        if (a.length < 2) throw new ParseException(where + "expected \"set patients N...\" (one or more games)");
        if (a.length - 1 > MAX_PATIENTS)
            throw new ParseException(where + "at most " + MAX_PATIENTS + " patients a day, not " + (a.length - 1));
        boolean[] animal = new boolean[7];
        for (int i = 1; i < a.length; i++) {
            int game = number(a[i], where);
            if (game < 1 || game > 12) throw new ParseException(where + "no treatment game " + game + " (1-12)");
            int of = (game + 1) / 2;
            if (animal[of]) throw new ParseException(where + "two games of animal " + of + " (games " + (2 * of - 1) + " and " + 2 * of + ")");
            animal[of] = true;
        }
    }

    private static void parseWait(String[] a, String where) throws ParseException {
        if (a.length == 1 && !List.of("scene", "node", "gone").contains(a[0])) {
            if (number(a[0], where) < 0) throw new ParseException(where + "negative wait");
            return;
        }
        if (a.length == 0) throw new ParseException(where + "expected \"wait FRAMES\", \"wait scene N\", \"wait node PATH\" or \"wait gone PATH\"");
        switch (a[0]) {
            case "scene":
                if (a.length < 2) throw new ParseException(where + "expected \"wait scene N [timeout FRAMES]\"");
                number(a[1], where);
                break;
            case "node":
            case "gone":
                if (a.length < 2) throw new ParseException(where + "expected \"wait " + a[0] + " PATH [timeout FRAMES]\"" + missingNode(new String[0]));
                path(a[1], where);
                break;
            default:
                throw new ParseException(where + "unknown wait \"" + a[0] + "\"");
        }
        if (a.length == 4 && a[2].equals("timeout")) {
            if (number(a[3], where) <= 0) throw new ParseException(where + "the timeout must be positive");
        } else if (a.length != 2) {
            throw new ParseException(where + "expected \"timeout FRAMES\" after the " + a[0]);
        }
    }

    private static void parseDrag(String[] a, String where) throws ParseException {
        // drag PATH to PATH [steps N] | drag PATH to X Y [steps N]
        if (a.length < 3 || !a[1].equals("to"))
            throw new ParseException(where + "expected \"drag PATH to PATH|X Y [steps N]\"" + missingNode(a));
        path(a[0], where);
        int next;
        if (a.length >= 4 && isDecimal(a[2]) && isDecimal(a[3])) {
            next = 4;
        } else {
            path(a[2], where);
            next = 3;
        }
        if (a.length == next) return;
        if (a.length == next + 2 && a[next].equals("steps") && number(a[next + 1], where) > 0) return;
        throw new ParseException(where + "expected \"steps N\" (N > 0) after the drag's end");
    }

    private static void parseAim(String[] a, String where) throws ParseException {
        // aim PATH [steps N] | aim PATH on PATH [steps N]
        if (a.length == 0) throw new ParseException(where + "expected \"aim PATH [on PATH] [steps N]\"" + missingNode(a));
        path(a[0], where);
        int next = 1;
        if (a.length >= 3 && a[1].equals("on")) {
            path(a[2], where);
            next = 3;
        }
        if (a.length == next) return;
        if (a.length == next + 2 && a[next].equals("steps") && number(a[next + 1], where) > 0) return;
        throw new ParseException(where + "expected \"steps N\" (N > 0) after the aim's target");
    }

    private static void parseSweep(String[] a, String where) throws ParseException {
        // sweep PATH on PATH [rows N] [steps M]
        if (a.length < 3 || !a[1].equals("on"))
            throw new ParseException(where + "expected \"sweep PATH on PATH [rows N] [steps M]\"" + missingNode(a));
        path(a[0], where);
        path(a[2], where);
        int next = 3;
        for (String option : List.of("rows", "steps"))
            if (a.length >= next + 2 && a[next].equals(option)) {
                if (number(a[next + 1], where) <= 0) throw new ParseException(where + "the sweep's " + option + " must be positive");
                next += 2;
            }
        if (a.length != next) throw new ParseException(where + "expected \"rows N\" then \"steps M\" after the sweep's target");
    }

    private static String parseExpect(String[] a, String where, String text, int first) throws ParseException {
        if (a.length == 0) throw new ParseException(where + "expected \"expect key|sound|node|scene|action ...\"");
        switch (a[0]) {
            case "key":
                if (a.length < 3) throw new ParseException(where + "expected \"expect key KEY VALUE\"");
                return restAfter(text, first + 3);
            case "sound":
                if (a.length != 2) throw new ParseException(where + "expected \"expect sound KEY\"");
                return "";
            case "node":
                if (a.length != 2) throw new ParseException(where + "expected \"expect node PATH\"" + missingNode(new String[0]));
                path(a[1], where);
                return "";
            case "scene":
            case "action":
                if (a.length != 2) throw new ParseException(where + "expected \"expect " + a[0] + " N\"");
                number(a[1], where);
                return "";
            default:
                throw new ParseException(where + "unknown expectation \"" + a[0] + "\"");
        }
    }

    private static String missingNode(String[] a) { return a.length == 0 ? " (the node's path is missing)" : ""; }

    /** A layout path: names of letters, digits and "_.%-" joined by single "/". */
    static void path(String p, String where) throws ParseException {
        for (String name : p.split("/", -1))
            if (!PATH_NAME.matcher(name).matches())
                throw new ParseException(where + "bad node path \"" + p + "\": names of letters, digits and _.%- joined by /");
    }

    // The text after the first n words, as written.
    private static String restAfter(String text, int n) {
        String[] split = text.split("\\s+", n + 1);
        return split.length == n + 1 ? split[n] : "";
    }

    private static boolean isDecimal(String s) {
        try {
            Float.parseFloat(s);
            return true;
        } catch (NumberFormatException e) {
            return false;
        }
    }

    private static int number(String s, String where) throws ParseException {
        try {
            return Integer.parseInt(s);
        } catch (NumberFormatException e) {
            throw new ParseException(where + "not an integer: " + s);
        }
    }

    private static float decimal(String s, String where) throws ParseException {
        try {
            return Float.parseFloat(s);
        } catch (NumberFormatException e) {
            throw new ParseException(where + "not a number: " + s);
        }
    }
}
