package qx.host;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;

/**
 * What the host does at chosen display refreshes, one command a line (lines starting with "#"
 * are comments):
 * <pre>
 *   frame N touch down|move|up|cancel ID X Y   (screen pixels, origin top-left)
 *   frame N key back|menu
 *   frame N background|foreground
 *   frame N screenshot PATH                    (relative paths land in the output folder)
 *   frame N report RESULT TYPE [TEXT]          (a report of the Java side, e.g. an advertisement)
 * </pre>
 * Commands of one refresh run in file order, between frames, before that refresh's frame.
 */
final class HostScript {
    static final class Command {
        final int frame;
        final int line;
        final String[] words;
        final String rest;  // the text after the fixed words (report text)

        Command(int frame, int line, String[] words, String rest) {
            this.frame = frame;
            this.line = line;
            this.words = words;
            this.rest = rest;
        }
    }

    static final class ParseException extends Exception {
        private static final long serialVersionUID = 1L;

        ParseException(String message) { super(message); }
    }

    static List<Command> read(Path file) throws IOException, ParseException {
        List<Command> commands = new ArrayList<>();
        List<String> lines = Files.readAllLines(file, StandardCharsets.UTF_8);
        for (int i = 0; i < lines.size(); ++i) {
            String text = lines.get(i).trim();
            if (text.isEmpty() || text.startsWith("#")) continue;
            commands.add(parse(text, i + 1));
        }
        commands.sort(Comparator.comparingInt((Command c) -> c.frame).thenComparingInt(c -> c.line));
        return commands;
    }

    private static Command parse(String text, int line) throws ParseException {
        String[] w = text.split("\\s+");
        String where = "line " + line + ": ";
        if (w.length < 3 || !w[0].equals("frame")) throw new ParseException(where + "expected \"frame N command\"");
        int frame = number(w[1], where);
        if (frame < 0) throw new ParseException(where + "negative frame");
        String rest = "";
        switch (w[2]) {
            case "touch":
                if (w.length != 7 || !List.of("down", "move", "up", "cancel").contains(w[3]))
                    throw new ParseException(where + "expected \"touch down|move|up|cancel ID X Y\"");
                number(w[4], where);
                decimal(w[5], where);
                decimal(w[6], where);
                break;
            case "key":
                if (w.length != 4 || !(w[3].equals("back") || w[3].equals("menu")))
                    throw new ParseException(where + "expected \"key back|menu\"");
                break;
            case "background":
            case "foreground":
                if (w.length != 3) throw new ParseException(where + "unexpected words after " + w[2]);
                break;
            case "screenshot":
                if (w.length != 4) throw new ParseException(where + "expected \"screenshot PATH\"");
                break;
            case "report": {
                if (w.length < 5) throw new ParseException(where + "expected \"report RESULT TYPE [TEXT]\"");
                number(w[3], where);
                number(w[4], where);
                String[] split = text.split("\\s+", 6);
                rest = split.length == 6 ? split[5] : "";
                break;
            }
            default:
                throw new ParseException(where + "unknown command \"" + w[2] + "\"");
        }
        return new Command(frame, line, w, rest);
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
