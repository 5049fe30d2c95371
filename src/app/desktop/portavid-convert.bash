# bash completion for portavid-convert                                 -*- shell-script -*-
# The options come from the program's own --help, so that a new option completes without a
# change here; values are completed for the options with a fixed set of them.

_portavid_convert() {
    local cur prev words cword split
    _init_completion -s || return

    case $prev in
        -s | --screen)
            COMPREPLY=($(compgen -W '0 1 2 3 208x176 416x352 320x240 208x208' -- "$cur"))
            return
            ;;
        --codec)
            COMPREPLY=($(compgen -W 'xvid divx' -- "$cur"))
            return
            ;;
        --quality)
            COMPREPLY=($(compgen -W '0 1 22050 32000' -- "$cur"))
            return
            ;;
        --split)
            COMPREPLY=($(compgen -W '1 2 3 4 chapters' -- "$cur"))
            return
            ;;
        -m | --max-size)
            COMPREPLY=($(compgen -W '60 120 250 500' -- "$cur"))
            return
            ;;
        -o | --output-folder)
            _filedir -d
            return
            ;;
        --subtitles)
            _filedir '@(srt|ass|ssa|vtt)'
            return
            ;;
        --start | --end | --bitrate | --frame-rate-limit | --title | --chapters | --audio-track | -h | --help | -V | --version)
            return
            ;;
    esac
    $split && return

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '$(_parse_help "$1")' -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
        return
    fi
    # Sources: the kinds of files the program converts, DVD images and IFOs (and folders, a DVD's
    # among them); an OUTPUT
    # after a source is an AVI or MP3 name.
    _filedir '@(avi|divx|mpg|mpeg|mpe|m2v|vob|ts|m2ts|mts|mp4|m4v|mov|qt|3gp|3g2|dv|mkv|webm|flv|ogv|ogm|ogg|oga|opus|wmv|asf|wma|mp3|mp2|wav|flac|aac|m4a|ac3|aif|aiff|mka|iso|img|ifo|IFO)'
} &&
    complete -F _portavid_convert portavid-convert

# ex: filetype=sh
